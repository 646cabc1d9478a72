// SPDX-License-Identifier: GPL-3.0-or-later
#include "arithmetic/prime_factors.hpp"

#include "arithmetic/divisor_sum.hpp"
#include "tests/support/brute_force.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace quandrelle {
namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

std::string listOf(std::uint64_t n) {
    std::string list;
    appendPrimePowerList(list, primeFactors(n));
    return list;
}

// A factorisation is right when its primes are prime, ascending, and
// multiply to n: factorisations are unique.
void expectFactorisation(std::uint64_t n) {
    const std::vector<PrimePower> powers = primeFactors(n);
    UInt128 product = 1;
    for (std::size_t i = 0; i < powers.size(); ++i) {
        ASSERT_TRUE(isPrime(powers[i].prime)) << n << ": " << powers[i].prime;
        ASSERT_TRUE(i == 0 || powers[i - 1].prime < powers[i].prime) << n;
        ASSERT_GE(powers[i].exponent, 1) << n;
        for (int k = 0; k < powers[i].exponent; ++k) {
            product *= powers[i].prime;
        }
    }
    ASSERT_TRUE(product == n) << n;
}

TEST(PrimeFactors, AgreeWithBruteForceUpToAHundredThousand) {
    const auto sigma = testing::divisorSums(100'000);
    for (std::uint64_t n = 1; n <= 100'000; ++n) {
        ASSERT_EQ(listOf(n), testing::primePowerList(static_cast<std::int64_t>(n))) << n;
        ASSERT_TRUE(divisorSum(primeFactors(n)) == sigma[n]) << n;
        ASSERT_EQ(isPrime(n), sigma[n] == n + 1) << n;
    }
}

// Numbers that fool weaker tests or slower splitting: strong pseudoprimes to
// the first bases, Carmichael numbers, squares and products of primes near
// 2^32, the largest primes, and all bits set.
TEST(PrimeFactors, HardNumbersAcrossSixtyFourBits) {
    struct Case {
        std::uint64_t n;
        std::vector<PrimePower> powers;
    };
    const Case cases[] = {
        {3'215'031'751ULL, {{151, 1}, {751, 1}, {28351, 1}}},
        {3'825'123'056'546'413'051ULL, {{149'491, 1}, {747'451, 1}, {34'233'211, 1}}},
        {341'550'071'728'321ULL, {{10'670'053, 1}, {32'010'157, 1}}},
        {561, {{3, 1}, {11, 1}, {17, 1}}},
        {18'446'744'030'759'878'681ULL, {{4'294'967'291ULL, 2}}},
        {18'446'743'979'220'271'189ULL, {{4'294'967'279ULL, 1}, {4'294'967'291ULL, 1}}},
        {18'446'744'073'709'551'557ULL, {{18'446'744'073'709'551'557ULL, 1}}},
        {kLargest, {{3, 1}, {5, 1}, {17, 1}, {257, 1}, {641, 1}, {65'537, 1}, {6'700'417, 1}}},
        {9'223'372'036'854'775'808ULL, {{2, 63}}},
        {12'157'665'459'056'928'801ULL, {{3, 40}}},
    };
    for (const Case& c : cases) {
        expectFactorisation(c.n);
        if (!c.powers.empty()) {
            EXPECT_EQ(primeFactors(c.n), c.powers) << c.n;
        }
    }
    EXPECT_FALSE(isPrime(3'215'031'751ULL));
    EXPECT_FALSE(isPrime(3'825'123'056'546'413'051ULL));
    EXPECT_TRUE(isPrime(18'446'744'073'709'551'557ULL));
    EXPECT_FALSE(isPrime(18'446'744'073'709'551'559ULL));
}

// Random numbers of every size, and products of two random primes of
// similar size, which rho splits slowest.
TEST(PrimeFactors, RandomNumbersOfEverySize) {
    std::mt19937_64 random(2026);
    for (int bits = 2; bits <= 64; ++bits) {
        for (int i = 0; i < 40; ++i) {
            const std::uint64_t n = (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
            expectFactorisation(n);
        }
    }
    const auto primeOfBits = [&](int bits) {
        std::uint64_t p = (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1)) | 1;
        while (!isPrime(p)) {
            p += 2;
        }
        return p;
    };
    for (int i = 0; i < 20; ++i) {
        const std::uint64_t p = primeOfBits(32);
        const std::uint64_t q = primeOfBits(31);
        ASSERT_EQ(primeFactors(p * q),
                  (std::vector<PrimePower>{{std::min(p, q), 1}, {std::max(p, q), 1}}));
    }
}

// σ of the whole range: where it exceeds 64 bits, and the report's largest
// S(n) − n, all exact.
TEST(PrimeFactors, DivisorSumBeyondSixtyFourBits) {
    // 2^10 · 3^3 · 5^2 · 7 · 11 · … · 41, an abundant number below 2^64
    // whose σ is more than twice 2^64.
    std::uint64_t n = 1024ULL * 27 * 25;
    UInt128 expected = 2047ULL * 40 * 31;
    for (const std::uint64_t p : {7U, 11U, 13U, 17U, 19U, 23U, 29U, 31U, 37U, 41U}) {
        n *= p;
        expected *= p + 1;
    }
    EXPECT_TRUE(divisorSum(primeFactors(n)) == expected);
    EXPECT_TRUE(expected > 2 * UInt128{kLargest});
    // σ(2^64 − 59) of the largest prime is 2^64 − 58, one more than 64 bits hold.
    EXPECT_TRUE(divisorSum(primeFactors(18'446'744'073'709'551'557ULL)) ==
                UInt128{18'446'744'073'709'551'557ULL} + 1);
}

} // namespace
} // namespace quandrelle
