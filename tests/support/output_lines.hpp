// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the program's output back in the tests, fuzzers and benchmark:
// numbers written with their sign position, prime-power lists
// " p ' k ,  q ' j , ", and the report and hit lines built from them.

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
std::optional<Factored> readPrimePowerList(std::string_view list, const IsPrime& isPrime) {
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

// What `text` holds between `prefix` and `suffix`, or nothing when it does
// not begin and end with them.
inline std::optional<std::string_view> between(std::string_view text, std::string_view prefix,
                                               std::string_view suffix) {
    if (text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) ||
        !text.ends_with(suffix)) {
        return std::nullopt;
    }
    return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
}

struct Report {
    std::int64_t n;
    Factored factored;       // the prime-power line, read
    std::int64_t properSum;  // the S(n) line
    std::int64_t difference; // the S(n)-n line
};

// The text of one single-number report, exactly, or nothing.
template <typename IsPrime>
std::optional<Report> readReport(std::string_view text, const IsPrime& isPrime) {
    const auto body = between(text, "\r\n n =", "\r\n\r\n");
    if (!body) {
        return std::nullopt;
    }
    std::string_view rest = *body;
    const auto line = [&]() -> std::string_view { // up to the next line break
        const auto end = rest.find("\r\n");
        const std::string_view taken = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        return taken;
    };
    const auto n = readSigned(line());
    const auto list = between(line(), " Primzahlpotenzen", "");
    const auto properSum = between(line(), " S(n)= ", "");
    const auto difference = between(line(), " Differenz S(n)-n:  ", "");
    if (!n || !list || !properSum || !difference || !rest.empty()) {
        return std::nullopt;
    }
    const auto factored = readPrimePowerList(*list, isPrime);
    const auto s = readSigned(*properSum);
    const auto d = readSigned(*difference);
    if (!factored || !s || !d) {
        return std::nullopt;
    }
    return Report{*n, *factored, *s, *d};
}

struct HitLine {
    std::int64_t n;
    Factored factored;
};

// One hit line of a search, " n  Primfaktoren: p ' k , … ", or nothing.
template <typename IsPrime>
std::optional<HitLine> readHitLine(std::string_view text, const IsPrime& isPrime) {
    const auto marker = text.find("  Primfaktoren:");
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    const auto n = readSigned(text.substr(0, marker));
    const auto list = between(text.substr(marker), "  Primfaktoren:", "\r\n");
    if (!n || !list) {
        return std::nullopt;
    }
    const auto factored = readPrimePowerList(*list, isPrime);
    if (!factored) {
        return std::nullopt;
    }
    return HitLine{*n, *factored};
}

} // namespace quandrelle::testing
