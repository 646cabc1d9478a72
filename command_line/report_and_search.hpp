// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report and the search from the command line, for numbers far beyond
// the window's: the window's texts with LF line ends, and nothing else, so
// that a pipe gets the results alone.

#include "line_output.hpp"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace quandrelle {

class PartExchange;

// Writes the report for 1 ≤ n < 2^64; returns the exit status: 0, or 1
// where the output failed.
int reportToOutput(std::uint64_t n, LineOutput& out);

// How a search writes its hits: the window's lines ("Suche gestartet", a
// line with the prime factors for each hit, "Suche beendet"); n alone, one
// a line; or a table with tabs, a header and a row per hit. A hit is a
// number with one pair (k1, k2) it meets; the numbers format writes each
// number once.
enum class SearchFormat : std::uint8_t { Text, Numbers, Tsv };

struct SearchRequest {
    // The most values a range of K2 holds, and how far from 0 K2 lies in a
    // search with a range: every pair's count must fit a journal's line.
    static constexpr std::uint64_t kMostK2Values = 20001;
    static constexpr std::int64_t kFarthestK2 = 1'000'000'000'000'000'000;

    std::int64_t k1 = 0;    // k1 ≥ 0; the lowest of a range
    std::int64_t k2 = 0;    // the lowest of a range
    std::uint64_t from = 2; // 1 ≤ from, to ≤ DivisorSumSieve::kLargestLimit; none where from > to
    std::uint64_t to = 2;
    SearchFormat format = SearchFormat::Text;
    bool count = false; // how many hits there are, in place of the hits
    // The ranges k1 … k1 + k1Span and k2 … k2 + k2Span; every k1 ≥ 0 ("*")
    // is the range 0 … 2^63 − 1.
    std::uint64_t k1Span = 0;
    std::uint64_t k2Span = 0;

    // Whether more than one pair (k1, k2) is asked for.
    [[nodiscard]] bool ranges() const { return k1Span != 0 || k2Span != 0; }

    friend bool operator==(const SearchRequest&, const SearchRequest&) = default;
};

// Writes "Suche gestartet", the line of every from ≤ n ≤ to with
// S(n) = k1·n + k2, and "Suche beendet"; returns 0. Once `stop` is set, to
// the exit status a signal asks for, it ends within a fraction of a second
// with the abort line after the hits before the next untested number, and
// returns that status. Where the output fails, it ends at once and returns
// 1 (`out` says why). With a `progress` stream (a terminal), it shows
// there, twice a second, how far it is, how fast it goes and how long it
// will take, and clears that line before any output.
// A cluster's rank 0 passes the exchange with its other processes.
int searchToOutput(const SearchRequest& request, LineOutput& out, std::FILE* progress,
                   const std::atomic<int>& stop, unsigned helpers,
                   PartExchange* exchange = nullptr);

} // namespace quandrelle
