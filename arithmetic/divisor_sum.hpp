#pragma once
// Prime-power factorisation by trial division, and σ(n), the sum of all
// divisors of n.
//
// The results are left in fields rather than returned: the single-number
// report and the range search call FactorizeAndSum and read FactorText and
// DivisorSum right after it. Every call resets all fields first, so nothing
// carries over from one call to the next.

#include <cstdint>
#include <string>

namespace quandrelle {

// One entry of a prime-power list: " p ' k , ".
std::string PrimePowerEntry(std::int64_t prime, std::int64_t exponent);

struct Factorization {
    std::string FactorText;        // the prime-power list of the last n
    std::int64_t DivisorSum = 0;   // σ of the last n; exceeds 32 bits for some n ≤ 10^9
    std::int32_t TrialDivisor = 0; // 2, then 3, 5, 7, 9, …
    std::int32_t ExponentCount = 0;
    std::int32_t PowerSum = 0;   // 1 + p + … + p^k, below 2n
    std::int32_t PrimePower = 0; // p^k, at most n

    // Factorises 1 ≤ n ≤ 1,000,000,000 into FactorText and DivisorSum. The
    // factors are divided out of n, which on return holds 1 or the prime
    // factor left over when the trial divisor passed the square root of the
    // remaining cofactor. For n < 1, which has no factorisation, the fields
    // are reset (empty list, DivisorSum 1) and n is left alone.
    void FactorizeAndSum(std::int32_t& n);

private:
    void divideOut(std::int32_t& n);
    void closeDivisor();
};

// The prime-power list of n when its largest prime factor `largePrime` is
// already known to exceed the square root of n (or is 1 when there is none):
// only n / largePrime is factorised by trial division. Gives the same text as
// FactorizeAndSum(n), much faster when n has a large prime factor.
std::string FactorTextWithLargePrime(std::int32_t n, std::int32_t largePrime);

} // namespace quandrelle
