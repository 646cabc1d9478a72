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
std::string finishedText(const SearchRequest& search, std::uint64_t hits);
// Where the numbers from `next` on were not searched.
std::string abortedText(const SearchRequest& search, std::uint64_t next);

// Appends the line of the hit n, with LF; `largePrime` is n's prime factor
// above the sieve's primes, or 1. Nothing where the search counts.
void appendHit(std::string& lines, const SearchRequest& search, std::uint64_t n,
               std::uint64_t largePrime);

// The text format's lines, which most of the command line's files hold.
std::string startedText();
std::string finishedText();
std::string abortedText(std::uint64_t next);

// "text", "numbers", "tsv", and back.
std::string_view formatName(SearchFormat format);
std::optional<SearchFormat> formatNamed(std::string_view name);

} // namespace quandrelle
