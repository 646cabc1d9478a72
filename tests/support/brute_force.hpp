// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Independent oracles for the tests: σ by summing divisors, and the
// prime-power list by plain repeated division.

#include <cstdint>
#include <string>
#include <vector>

namespace quandrelle::testing {

// σ(n) for every n ≤ limit, by adding each d to all its multiples.
inline std::vector<std::uint64_t> divisorSums(std::uint32_t limit) {
    std::vector<std::uint64_t> sums(limit + 1, 0);
    for (std::uint32_t d = 1; d <= limit; ++d) {
        for (std::uint32_t m = d; m <= limit; m += d) {
            sums[m] += d;
        }
    }
    return sums;
}

// " p ' k , " for every prime power of n, smallest prime first.
inline std::string primePowerList(std::int64_t n) {
    std::string list;
    for (std::int64_t p = 2; p * p <= n; ++p) {
        int k = 0;
        while (n % p == 0) {
            n /= p;
            ++k;
        }
        if (k > 0) {
            list += " " + std::to_string(p) + " ' " + std::to_string(k) + " , ";
        }
    }
    if (n > 1) {
        list += " " + std::to_string(n) + " ' 1 , ";
    }
    return list;
}

} // namespace quandrelle::testing
