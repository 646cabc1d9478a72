// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report and the search from the command line, for numbers far beyond
// the window's: the window's texts with LF line ends on standard output, and
// nothing else there, so that a pipe gets the results alone.

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace quandrelle {

// Writes the report for 1 ≤ n < 2^64; returns the exit status: 0, or 1
// where the output could not be written.
int reportToStream(std::uint64_t n, std::FILE* out);

struct SearchRequest {
    std::int64_t k1 = 0; // k1 ≥ 0
    std::int64_t k2 = 0;
    std::uint64_t from = 2; // 1 ≤ from ≤ to ≤ DivisorSumSieve::kLargestLimit
    std::uint64_t to = 2;
};

// Writes "Suche gestartet", the line of every from ≤ n ≤ to with
// S(n) = k1·n + k2, and "Suche beendet". Once `interrupted` is set, it ends
// with the abort line after the hits before the next untested number, and
// returns 130; otherwise 0, or 1 where the output could not be written.
// With a `progress` stream (a terminal), it shows there, once or twice a
// second, how far it is, how fast it goes and how long it will take.
int searchToStream(const SearchRequest& request, std::FILE* out, std::FILE* progress,
                   const std::atomic<bool>& interrupted, unsigned helpers);

} // namespace quandrelle
