// SPDX-License-Identifier: GPL-3.0-or-later
#include "prime_factors.hpp"

#include "divisor_sum.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <numeric>

namespace quandrelle {

namespace {

// Factorises a 64-bit number into prime powers, smallest prime first, and derives the divisor sum
// and the list text from the result. primeFactors strips the factors below this limit by trial
// division and hands a larger remainder to collectPrimes, which lets splitComposite cut it until
// isPrime accepts every piece. divisorSum and appendPrimePowerList then only read the finished
// list, so nothing is shared between calls.
constexpr std::uint64_t kTrialLimit = 256;

// The product is formed in 128 bits, since two 64-bit factors would overflow; the remainder is
// below the modulus and fits again.
std::uint64_t multiplyModulo(std::uint64_t a, std::uint64_t b, std::uint64_t modulus) {
    return static_cast<std::uint64_t>(UInt128{a} * b % modulus);
}

// Square and multiply: base runs through the powers 1, 2, 4, … of itself, and the set bits of the
// exponent pick which enter the result; exponent 5 takes the first and the fourth.
std::uint64_t powerModulo(std::uint64_t base, std::uint64_t exponent, std::uint64_t modulus) {
    std::uint64_t result = 1;
    base %= modulus;
    for (; exponent > 0; exponent >>= 1U) {
        if ((exponent & 1U) != 0) {
            result = multiplyModulo(result, base, modulus);
        }
        base = multiplyModulo(base, base, modulus);
    }
    return result;
}

// One factor 1 < d < n of an odd composite n, by Pollard's rho in Brent's
// form: x ↦ x² + c, the differences gathered into one product so that a gcd
// is taken every 128 steps; a c whose sequence closes on n itself is
// replaced by the next.
std::uint64_t splitComposite(std::uint64_t n) {
    constexpr std::uint64_t kGathered = 128;
    for (std::uint64_t c = 1;; ++c) {
        const auto step = [&](std::uint64_t x) { return (multiplyModulo(x, x, n) + c) % n; };
        std::uint64_t y = 2;
        std::uint64_t x = y;
        std::uint64_t saved = y;
        std::uint64_t product = 1;
        std::uint64_t divisor = 1;
        // x stays fixed while y runs ahead, and the stretch doubles until it covers the cycle
        // modulo some factor. For n = 8051 the second stretch has x = 26 and differences 2813 and
        // 845; 2813 is 29 · 97, so the gcd yields 97.
        for (std::uint64_t length = 1; divisor == 1; length *= 2) {
            x = y;
            for (std::uint64_t i = 0; i < length; ++i) {
                y = step(y);
            }
            for (std::uint64_t done = 0; done < length && divisor == 1; done += kGathered) {
                saved = y;
                for (std::uint64_t i = 0; i < std::min(kGathered, length - done); ++i) {
                    y = step(y);
                    product = multiplyModulo(product, x > y ? x - y : y - x, n);
                }
                divisor = std::gcd(product, n);
            }
        }
        if (divisor == n) {
            // The gathered product passed a multiple of n: retrace one step
            // at a time from the last saved point.
            do {
                // x is still the one the failed batch was compared with, so the same differences
                // come back singly, and one of them must share a factor with n.
                saved = step(saved);
                divisor = std::gcd(x > saved ? x - saved : saved - x, n);
            } while (divisor == 1);
        }
        if (divisor != n) {
            return divisor;
        }
    }
}

// Appends each prime as often as it divides n, in no particular order. The primality test has to
// come before the split, which would never return for a prime.
void collectPrimes(std::uint64_t n, std::vector<std::uint64_t>& primes) {
    if (n == 1) {
        return;
    }
    if (isPrime(n)) {
        primes.push_back(n);
        return;
    }
    const std::uint64_t divisor = splitComposite(n);
    collectPrimes(divisor, primes);
    collectPrimes(n / divisor, primes);
}

} // namespace

bool isPrime(std::uint64_t n) {
    if (n < 2) {
        return false;
    }
    constexpr std::array<std::uint64_t, 12> kSmallPrimes = {2,  3,  5,  7,  11, 13,
                                                            17, 19, 23, 29, 31, 37};
    const auto* const divisor = std::find_if(kSmallPrimes.begin(), kSmallPrimes.end(),
                                             [n](std::uint64_t p) { return n % p == 0; });
    if (divisor != kSmallPrimes.end()) {
        return n == *divisor;
    }
    constexpr std::uint64_t kNextPrime = 41;
    // No prime up to 37 divides n here, so a composite n would be at least 41² = 1681.
    if (n < kNextPrime * kNextPrime) {
        return true;
    }
    // n − 1 = d · 2^s with d odd; these seven bases decide every n < 2^64.
    const int s = std::countr_zero(n - 1);
    const std::uint64_t d = (n - 1) >> s;
    for (const std::uint64_t base :
         {2ULL, 325ULL, 9375ULL, 28178ULL, 450775ULL, 9780504ULL, 1795265022ULL}) {
        std::uint64_t x = powerModulo(base, d, n);
        // A base that is a multiple of n gives x = 0 and would condemn even a prime, so it is
        // passed over.
        if (base % n == 0 || x == 1 || x == n - 1) {
            continue;
        }
        bool witness = true;
        for (int i = 1; i < s && witness; ++i) {
            x = multiplyModulo(x, x, n);
            witness = x != n - 1;
        }
        if (witness) {
            return false;
        }
    }
    return true;
}

std::vector<PrimePower> primeFactors(std::uint64_t n) {
    assert(n >= 1);
    std::vector<PrimePower> powers;
    const auto divideOut = [&](std::uint64_t p) {
        int exponent = 0;
        while (n % p == 0) {
            n /= p;
            ++exponent;
        }
        if (exponent > 0) {
            powers.push_back({p, exponent});
        }
    };
    divideOut(2);
    std::uint64_t divisor = 3;
    for (; divisor < kTrialLimit && divisor * divisor <= n; divisor += 2) {
        divideOut(divisor);
    }
    // Tells which condition ended the loop: 606 shrinks to 101, and divisor 11 stops it because
    // 121 > 101. An n reduced to 1 goes on to collectPrimes, which adds nothing.
    if (n > 1 && divisor * divisor > n) {
        powers.push_back({n, 1}); // what is left has no factor below its square root
        return powers;
    }
    std::vector<std::uint64_t> primes;
    collectPrimes(n, primes);
    // Sorting puts equal primes side by side for the merge below; all exceed the trial divisors,
    // so the whole list stays ascending.
    std::sort(primes.begin(), primes.end());
    for (const std::uint64_t p : primes) {
        if (!powers.empty() && powers.back().prime == p) {
            ++powers.back().exponent;
        } else {
            powers.push_back({p, 1});
        }
    }
    return powers;
}

// Multiplies 1 + p + … + p^k over the entries, which needs each prime listed once: 12 = 2² · 3
// gives 7 · 4 = 28. An empty list gives 1, the sum for n = 1.
UInt128 divisorSum(std::span<const PrimePower> powers) {
    UInt128 sum = 1;
    for (const PrimePower& power : powers) {
        UInt128 term = 1;
        UInt128 powerSum = 1;
        for (int k = 0; k < power.exponent; ++k) {
            term *= power.prime;
            powerSum += term;
        }
        sum *= powerSum;
    }
    return sum;
}

void appendPrimePowerList(std::string& text, std::span<const PrimePower> powers) {
    for (const PrimePower& power : powers) {
        appendPrimePowerEntry(text, power.prime, power.exponent);
    }
}

} // namespace quandrelle
