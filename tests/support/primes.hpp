// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Primality for the tests: plain trial division, and a table that answers
// at once below a bound.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quandrelle::testing {

inline bool isPrimeByTrialDivision(std::int64_t p) {
    if (p < 2) {
        return false;
    }
    for (std::int64_t d = 2; d * d <= p; ++d) {
        if (p % d == 0) {
            return false;
        }
    }
    return true;
}

// A sieve of Eratosthenes up to `bound`, trial division above it.
class PrimeTable {
public:
    explicit PrimeTable(std::size_t bound) : composite_(bound + 1, false) {
        composite_[0] = true;
        if (bound >= 1) {
            composite_[1] = true;
        }
        for (std::size_t p = 2; p * p <= bound; ++p) {
            if (!composite_[p]) {
                for (std::size_t m = p * p; m <= bound; m += p) {
                    composite_[m] = true;
                }
            }
        }
    }
    [[nodiscard]] bool operator()(std::int64_t p) const {
        if (p >= 0 && static_cast<std::size_t>(p) < composite_.size()) {
            return !composite_[static_cast<std::size_t>(p)];
        }
        return isPrimeByTrialDivision(p);
    }

private:
    std::vector<bool> composite_;
};

} // namespace quandrelle::testing
