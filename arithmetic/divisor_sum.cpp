// SPDX-License-Identifier: GPL-3.0-or-later
#include "divisor_sum.hpp"

#include "number_text.hpp"

#include <cassert>
#include <cmath>

namespace quandrelle {

void appendPrimePowerEntry(std::string& text, std::uint64_t prime, int exponent) {
    appendSignedWhole(text, prime);
    text += " '";
    appendSignedWhole(text, exponent);
    text += " , ";
}

std::int64_t appendPrimePowers(std::int32_t& n, std::string& text) {
    assert(n >= 1 && n <= kLargestFactorized);
    std::int64_t divisorSum = 1;
    // Divides every power of p out of n and closes the divisor: σ gains the
    // factor 1 + p + … + p^k, the list an entry when p divided at all.
    const auto divideOut = [&](std::int32_t p) {
        std::int32_t exponent = 0;
        std::int32_t primePower = 1;
        std::int32_t powerSum = 1; // below 2n, so within 32 bits
        while (n % p == 0) {
            n /= p;
            ++exponent;
            primePower *= p;
            powerSum += primePower;
        }
        divisorSum *= powerSum;
        if (exponent > 0) {
            appendPrimePowerEntry(text, static_cast<std::uint32_t>(p), exponent);
        }
    };
    divideOut(2);
    // Every odd number is tried, not only the primes: an odd composite never
    // divides, because its prime factors are already gone. The stop test uses
    // the reduced n, so the loop ends as soon as the divisor passes the square
    // root of what is left, and 3 is always tried.
    std::int32_t divisor = 3;
    do {
        divideOut(divisor);
        divisor += 2;
    } while (!(divisor > std::sqrt(static_cast<double>(n))));
    if (n >= 2) {
        divisorSum *= static_cast<std::int64_t>(n) + 1;
        appendPrimePowerEntry(text, static_cast<std::uint32_t>(n), 1);
    }
    return divisorSum;
}

void Factorization::FactorizeAndSum(std::int32_t& n) {
    FactorText.clear();
    DivisorSum = 1;
    if (n >= 1) {
        DivisorSum = appendPrimePowers(n, FactorText);
    }
}

void appendPrimePowersWithLargePrime(std::string& text, std::int32_t n, std::int32_t largePrime) {
    assert(n >= 1 && n <= kLargestFactorized);
    assert(largePrime >= 1 && n % largePrime == 0);
    std::int32_t smallPart = n / largePrime;
    appendPrimePowers(smallPart, text);
    if (largePrime > 1) {
        appendPrimePowerEntry(text, static_cast<std::uint32_t>(largePrime), 1);
    }
}

} // namespace quandrelle
