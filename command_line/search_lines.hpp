// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a search writes, in each of its formats: the lines before the hits,
// a hit's line, and the lines after them, whether the search ended or was
// stopped. The text format frames its hits between blank lines as the
// window does, with LF; the numbers and tsv formats write their lines and
// nothing else, so that a stop leaves whole lines and the exit status says
// it; --count writes the number of hits alone, once the search has ended.

#include "report_and_search.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quandrelle {

std::string startedText(const SearchRequest& search);
// With the number of hits, and for a count with ranges the lines of its
// pairs (HitTally::lines).
std::string finishedText(const SearchRequest& search, std::uint64_t hits,
                         std::string_view tally = {});
// Where the numbers from `next` on were not searched.
std::string abortedText(const SearchRequest& search, std::uint64_t next);

// A number n that meets the pair (k1, k2): σ(n) = (k1 + 1)·n + k2, and
// `largePrime` n's prime factor above the sieve's primes, or 1.
struct Hit {
    std::uint64_t n;
    std::int64_t k1;
    std::int64_t k2;
    std::uint64_t sigma;
    std::uint64_t largePrime;
};

// Appends the hit's line, with LF: in the text format with ranges it names
// k1 and k2. Nothing where the search counts. For the numbers format, where
// n comes once, the caller passes n's first pair only.
void appendHit(std::string& lines, const SearchRequest& search, const Hit& hit);

// K1 or K2 as the command line and the journal write it: "5", "-100..100",
// and "*" for every k1 ≥ 0; and back, from plain digits only.
std::string coefficientText(std::int64_t low, std::uint64_t span);
bool readCoefficient(std::string_view text, std::int64_t& low, std::uint64_t& span);

// The text format's lines, which most of the command line's files hold.
std::string startedText();
std::string finishedText();
std::string abortedText(std::uint64_t next);

// "text", "numbers", "tsv", and back.
std::string_view formatName(SearchFormat format);
std::optional<SearchFormat> formatNamed(std::string_view name);

} // namespace quandrelle
