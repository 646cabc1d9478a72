// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prime-power factorisation by trial division, and σ(n), the sum of all
// divisors of n.
//
// The single-number report calls FactorizeAndSum and reads FactorText and
// DivisorSum right after it; the range search, which has σ from its sieve
// already, only writes the prime-power list of a hit into its output line.
// Both go through one trial division, appendPrimePowers.

#include <cstdint>
#include <string>

namespace quandrelle {

// The largest number the arithmetic factorises: the working values of the
// trial division (p^k and 1 + p + … + p^k) stay within 32 bits below it.
inline constexpr std::int32_t kLargestFactorized = 1'000'000'000;

// Appends one entry of a prime-power list, " p ' k , ", to `text`.
void appendPrimePowerEntry(std::string& text, std::uint64_t prime, int exponent);

// Divides the prime factors out of 1 ≤ n ≤ kLargestFactorized by trial
// division, appends their entries to `text`, smallest prime first, and
// returns σ(n). On return n holds 1, or the prime factor left over when the
// trial divisor passed the square root of the remaining cofactor.
std::int64_t appendPrimePowers(std::int32_t& n, std::string& text);

struct Factorization {
    std::string FactorText;      // the prime-power list of the last n
    std::int64_t DivisorSum = 0; // σ of the last n; exceeds 32 bits for some n ≤ 10^9

    // Factorises 1 ≤ n ≤ kLargestFactorized into FactorText and DivisorSum,
    // reducing n as appendPrimePowers does. For n < 1, which has no
    // factorisation, the results are reset (empty list, DivisorSum 1) and n
    // is left alone.
    void FactorizeAndSum(std::int32_t& n);
};

// Appends the prime-power list of 1 ≤ n ≤ kLargestFactorized when its prime
// factor `largePrime` above √n is already known (1 when there is none): only
// n / largePrime is factorised by trial division. Writes the same text as
// FactorizeAndSum(n), much faster when n has a large prime factor.
void appendPrimePowersWithLargePrime(std::string& text, std::int32_t n, std::int32_t largePrime);

} // namespace quandrelle
