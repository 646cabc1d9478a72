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

inline void appendEntry(std::string& list, std::int64_t p, std::int64_t k) {
    list += " " + std::to_string(p) + " ' " + std::to_string(k) + " , ";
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
            appendEntry(list, p, k);
        }
    }
    if (n > 1) {
        appendEntry(list, n, 1);
    }
    return list;
}

// A search's line for the hit n: " n  Primfaktoren: p ' k , … " and CR LF.
inline std::string hitLine(std::int64_t n) {
    std::string line = " ";
    line += std::to_string(n);
    line += "  Primfaktoren:";
    line += primePowerList(n);
    line += "\r\n";
    return line;
}

} // namespace quandrelle::testing
