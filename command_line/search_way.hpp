// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a search finds its hits: σ sieved over the numbers from its start up
// to a bound, and above the bound either no hit or the primes.
//
// Nearly every search sieves σ over its whole range. But for k1 = 0 the
// condition is S(n) = k2, and a composite n has a divisor d with
// 1 < d ≤ √n beside 1 and n/d ≥ √n, so S(n) ≥ 1 + √n; a prime has
// S(p) = 1, and S(1) = 0. So for k2 < 0 nothing is a hit; for k2 = 0 only 1;
// for k2 ≥ 2 every hit lies at or below (k2 − 1)², which for k2 = 0 is 1 as
// well; and for k2 = 1 the hits are the primes (the bound (1 − 1)² = 0: 1 is
// no hit). A search of them is sieved up to that bound only, and the primes
// come from primesieve, far faster than σ of every number.
//
// A part's checksum (Piece::checksum) is the sum of σ(n)·(2n + 1) modulo 2^64
// over the numbers the way sieves and over the hits above them: for the
// full sieve, every number (DivisorSumSieve::checksum); for k1 = 0, those up
// to the bound and the primes beyond it. Journals written before version 3
// hold σ over every number, and are continued and checked with the full sieve.

#include "report_and_search.hpp"

#include <cstdint>

namespace quandrelle {

struct SearchWay {
    // σ is sieved for the search's numbers up to this one (none where it
    // lies below the search's start).
    std::uint64_t sieveTo = 0;
    // Whether the primes above sieveTo are hits; otherwise nothing there is.
    bool primesBeyond = false;

    friend bool operator==(const SearchWay&, const SearchWay&) = default;
};

// The way for `request`; the full sieve where `everyNumber` asks for it, and
// for ranges of k1 or k2.
SearchWay searchWay(const SearchRequest& request, bool everyNumber = false);

} // namespace quandrelle
