// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_lines.hpp"

#include "commands/output_texts.hpp"

#include "arithmetic/prime_factors.hpp"

#include <array>
#include <charconv>

namespace quandrelle {

namespace {

constexpr std::array kFormatNames = {std::string_view("text"), std::string_view("numbers"),
                                     std::string_view("tsv")};

void appendWhole(std::string& text, std::uint64_t n) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    text.append(digits.data(), end);
}

void appendWhole(std::string& text, std::int64_t n) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    text.append(digits.data(), end);
}

// n's factorisation as PARI/GP and GNU factor read it: 2^3*3*5, 1 for 1.
void appendFactors(std::string& text, std::uint64_t n, std::uint64_t largePrime) {
    std::vector<PrimePower> powers = primeFactors(n / largePrime);
    if (largePrime > 1) {
        powers.push_back({largePrime, 1});
    }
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
    return "\n" + std::string(kSearchStarted) + "\n";
}

std::string finishedText() {
    return "\n" + std::string(kSearchFinished) + "\n";
}

std::string abortedText(std::uint64_t next) {
    return "\n" + abortedLine(next) + "\n";
}

std::string startedText(const SearchRequest& search) {
    if (search.count) {
        return "";
    }
    switch (search.format) {
    case SearchFormat::Text:
        return startedText();
    case SearchFormat::Numbers:
        return "";
    case SearchFormat::Tsv:
        return "n\tk1\tk2\tsigma\tfactors\n";
    }
    return "";
}

std::string finishedText(const SearchRequest& search, std::uint64_t hits) {
    if (search.count) {
        std::string line;
        appendWhole(line, hits);
        return line + "\n";
    }
    return search.format == SearchFormat::Text ? finishedText() : "";
}

std::string abortedText(const SearchRequest& search, std::uint64_t next) {
    return search.format == SearchFormat::Text && !search.count ? abortedText(next) : "";
}

void appendHit(std::string& lines, const SearchRequest& search, std::uint64_t n,
               std::uint64_t largePrime) {
    if (search.count) {
        return;
    }
    switch (search.format) {
    case SearchFormat::Text:
        appendHitLine(lines, n, largePrime);
        lines.erase(lines.size() - 2, 1); // the window's CR LF as LF
        return;
    case SearchFormat::Numbers:
        appendWhole(lines, n);
        lines += '\n';
        return;
    case SearchFormat::Tsv: {
        // σ(n) = (k1 + 1)·n + k2 for a hit, below 2^63 in the sieve's range.
        const Int128 sigma = (Int128{search.k1} + 1) * Int128{n} + search.k2;
        appendWhole(lines, n);
        lines += '\t';
        appendWhole(lines, search.k1);
        lines += '\t';
        appendWhole(lines, search.k2);
        lines += '\t';
        appendWhole(lines, static_cast<std::uint64_t>(sigma));
        lines += '\t';
        appendFactors(lines, n, largePrime);
        lines += '\n';
        return;
    }
    }
}

std::string_view formatName(SearchFormat format) {
    return kFormatNames.at(static_cast<std::size_t>(format));
}

std::optional<SearchFormat> formatNamed(std::string_view name) {
    for (std::size_t i = 0; i < kFormatNames.size(); ++i) {
        if (kFormatNames[i] == name) {
            return static_cast<SearchFormat>(i);
        }
    }
    return std::nullopt;
}

} // namespace quandrelle
