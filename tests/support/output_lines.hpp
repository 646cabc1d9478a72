// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the program's output back in the tests and fuzzers: numbers written
// with their sign position, and prime-power lists " p ' k ,  q ' j , ".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quandrelle::testing {

inline std::size_t countOf(std::string_view text, std::string_view piece) {
    std::size_t found = 0;
    for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) {
        ++found;
    }
    return found;
}

// A whole number of at most twelve digits written with its sign position (a
// blank or a minus sign) and no leading zero, or nothing.
inline std::optional<std::int64_t> readSigned(std::string_view text) {
    if (text.size() < 2 || (text[0] != ' ' && text[0] != '-') || text.size() > 13 ||
        (text.size() > 2 && text[1] == '0')) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text.substr(1)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return text[0] == '-' ? -value : value;
}

struct Factored {
    std::int64_t product = 1; // the number the list describes
    std::int64_t sigma = 1;   // its divisor sum, from the prime powers
};

// A prime-power list with ascending primes, each checked by `isPrime`, or
// nothing.
template <typename IsPrime>
std::optional<Factored> readPrimePowerList(std::string_view list, IsPrime isPrime) {
    Factored f;
    std::int64_t last = 1;
    while (!list.empty()) {
        const auto quote = list.find(" '");
        const auto comma = list.find(" , ");
        if (quote == std::string_view::npos || comma == std::string_view::npos || comma < quote) {
            return std::nullopt;
        }
        const auto p = readSigned(list.substr(0, quote));
        const auto k = readSigned(list.substr(quote + 2, comma - quote - 2));
        if (!p || !k || *p <= last || *k < 1 || !isPrime(*p)) {
            return std::nullopt;
        }
        std::int64_t power = 1;
        std::int64_t sum = 1;
        for (std::int64_t e = 0; e < *k; ++e) {
            power *= *p;
            sum += power;
        }
        f.product *= power;
        f.sigma *= sum;
        last = *p;
        list.remove_prefix(comma + 3);
    }
    return f;
}

} // namespace quandrelle::testing
