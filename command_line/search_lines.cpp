// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_lines.hpp"

#include "arithmetic/output_texts.hpp"
#include "arithmetic/prime_factors.hpp"

#include <array>
#include <charconv>
#include <limits>

namespace quandrelle {

namespace {

// The entries stand in the order of SearchFormat's values: formatName uses the value as an index
// and formatNamed casts the index back, so the two must change together.
constexpr std::array kFormatNames = {std::string_view("text"), std::string_view("numbers"),
                                     std::string_view("tsv")};

template <typename Whole> void appendWhole(std::string& text, Whole n) {
    // 24 characters hold any 64-bit value (at most 20 digits, or a sign and 19), so to_chars
    // cannot run out of room and its error code is not looked at.
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    text.append(digits.data(), end);
}

// n's factorisation as PARI/GP and GNU factor read it: 2^3*3*5, 1 for 1.
void appendFactors(std::string& text, std::uint64_t n, std::uint64_t largePrime) {
    // largePrime is 1 or a divisor of n, never 0; only the cofactor is left to factor here, and
    // the large prime is added after it with exponent 1.
    std::vector<PrimePower> powers = primeFactors(n / largePrime);
    if (largePrime > 1) {
        powers.push_back({largePrime, 1});
    }
    // No prime power at all means n = 1, which would otherwise leave the column empty.
    if (powers.empty()) {
        text += '1';
    }
    for (std::size_t i = 0; i < powers.size(); ++i) {
        if (i > 0) {
            text += '*';
        }
        appendWhole(text, powers[i].prime);
        if (powers[i].exponent > 1) {
            text += '^';
            appendWhole(text, static_cast<std::uint64_t>(powers[i].exponent));
        }
    }
}

} // namespace

std::string startedText() {
    return searchStartedText(kStreamLineBreak);
}

std::string finishedText() {
    return searchFinishedText(kStreamLineBreak);
}

std::string abortedText(std::uint64_t next) {
    return searchAbortedText(next, kStreamLineBreak);
}

std::string startedText(const SearchRequest& search) {
    // A count has no opening line in any format, not even the tsv header.
    if (search.count) {
        return "";
    }
    switch (search.format) {
    case SearchFormat::Text:
        return startedText();
    case SearchFormat::Numbers:
        return "";
    case SearchFormat::Tsv:
        // The column order must match the order in which appendHit writes a tsv line.
        return "n\tk1\tk2\tsigma\tfactors\n";
    }
    return "";
}

std::string finishedText(const SearchRequest& search, std::uint64_t hits, std::string_view tally) {
    if (search.count) {
        // The tally's lines come before the total, and only with ranges; a plain count is one
        // number, "0" where nothing was found.
        std::string lines(search.ranges() ? tally : std::string_view());
        appendWhole(lines, hits);
        lines += '\n';
        return lines;
    }
    return search.format == SearchFormat::Text ? finishedText() : "";
}

std::string abortedText(const SearchRequest& search, std::uint64_t next) {
    return search.format == SearchFormat::Text && !search.count ? abortedText(next) : "";
}

void appendHit(std::string& lines, const SearchRequest& search, const Hit& hit) {
    if (search.count) {
        return;
    }
    switch (search.format) {
    case SearchFormat::Text: {
        // `lines` may already hold earlier hits, so the label is looked for from here on; a search
        // from the start would put the pair into the first hit's line.
        const std::size_t from = lines.size();
        appendHitLine(lines, hit.n, hit.largePrime, kStreamLineBreak);
        if (search.ranges()) {
            std::string pair = "  k1 =";
            appendSignedWhole(pair, hit.k1);
            pair += "  k2 =";
            appendSignedWhole(pair, hit.k2);
            // The label must be spelled as appendHitLine writes it: if it is not found, insert
            // throws std::out_of_range.
            lines.insert(lines.find("  Primfaktoren:", from), pair);
        }
        return;
    }
    case SearchFormat::Numbers:
        appendWhole(lines, hit.n);
        lines += '\n';
        return;
    case SearchFormat::Tsv:
        appendWhole(lines, hit.n);
        lines += '\t';
        appendWhole(lines, hit.k1);
        lines += '\t';
        appendWhole(lines, hit.k2);
        lines += '\t';
        appendWhole(lines, hit.sigma);
        lines += '\t';
        appendFactors(lines, hit.n, hit.largePrime);
        lines += '\n';
        return;
    }
}

std::string coefficientText(std::int64_t low, std::uint64_t span) {
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The same test catches a written-out 0..9223372036854775807, which therefore comes back as
    // "*".
    if (low == 0 && span == kMost) {
        return "*";
    }
    std::string text;
    appendWhole(text, low);
    if (span > 0) {
        text += "..";
        // The sum is taken in 128 bits because span can exceed the signed range: from -2^63 with
        // span 2^64 - 1 it ends at 2^63 - 1.
        appendWhole(text, static_cast<std::int64_t>(static_cast<Int128>(low) + span));
    }
    return text;
}

bool readCoefficient(std::string_view text, std::int64_t& low, std::uint64_t& span) {
    if (text == "*") {
        low = 0;
        span = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return true;
    }
    const char* const end = text.data() + text.size();
    // from_chars skips no blanks and takes no "+". It stores into `low` directly, so a later false
    // can leave `low` changed while `span` is not.
    const auto first = std::from_chars(text.data(), end, low);
    if (first.ec != std::errc{}) {
        return false;
    }
    std::int64_t high = low;
    if (first.ptr != end) {
        const std::string_view rest(first.ptr, static_cast<std::size_t>(end - first.ptr));
        if (!rest.starts_with("..") || std::from_chars(first.ptr + 2, end, high).ptr != end ||
            high < low) {
            return false;
        }
    }
    // "-100..100" gives 200 and a lone "5" gives 0; the widest range, 2^64 - 1, would overflow a
    // 64-bit signed subtraction.
    span = static_cast<std::uint64_t>(static_cast<Int128>(high) - low);
    return true;
}

std::string_view formatName(SearchFormat format) {
    // A value outside the table throws std::out_of_range here.
    return kFormatNames.at(static_cast<std::size_t>(format));
}

// The match is exact, case included; any other name gives nullopt.
std::optional<SearchFormat> formatNamed(std::string_view name) {
    for (std::size_t i = 0; i < kFormatNames.size(); ++i) {
        if (kFormatNames[i] == name) {
            return static_cast<SearchFormat>(i);
        }
    }
    return std::nullopt;
}

} // namespace quandrelle
