#include "arithmetic/divisor_sum_sieve.hpp"

#include "arithmetic/divisor_sum.hpp"
#include "tests/support/brute_force.hpp"

#include <gtest/gtest.h>

namespace quandrelle {
namespace {

// Limits that end inside a block, on a block boundary, and below √ of a block.
TEST(DivisorSumSieve, AgreesWithBruteForceForEveryNumber) {
    const auto sigma = testing::DivisorSums(1'000'000);
    for (const std::uint32_t limit : {2U, 3U, 10U, 100U, DivisorSumSieve::kBlockSize,
                                      DivisorSumSieve::kBlockSize + 1, 100'003U, 1'000'000U}) {
        DivisorSumSieve sieve(limit);
        for (std::uint32_t n = 2; n <= limit; ++n) {
            ASSERT_EQ(sieve.sigma(n), sigma[n]) << "n " << n << " limit " << limit;
        }
    }
}

// The hit lines of a search take the prime-power list from the sieve's large
// prime; it must read exactly as trial division writes it.
TEST(DivisorSumSieve, LargePrimeGivesTheTrialDivisionList) {
    const std::uint32_t limit = 1'000'000;
    DivisorSumSieve sieve(limit);
    Factorization fields;
    for (std::uint32_t n = 2; n <= limit; ++n) {
        sieve.sigma(n);
        const auto number = static_cast<std::int32_t>(n);
        std::int32_t scratch = number;
        fields.FactorizeAndSum(scratch);
        ASSERT_EQ(FactorTextWithLargePrime(number, static_cast<std::int32_t>(sieve.largePrime(n))),
                  fields.FactorText)
            << n;
    }
}

TEST(DivisorSumSieve, NumbersNearABillion) {
    const std::uint32_t limit = 1'000'000'000;
    DivisorSumSieve sieve(limit);
    Factorization fields;
    for (std::uint32_t n = limit - 40'000; n <= limit; ++n) {
        auto scratch = static_cast<std::int32_t>(n);
        fields.FactorizeAndSum(scratch);
        ASSERT_EQ(sieve.sigma(n), static_cast<std::uint64_t>(fields.DivisorSum)) << n;
        ASSERT_EQ(FactorTextWithLargePrime(static_cast<std::int32_t>(n),
                                           static_cast<std::int32_t>(sieve.largePrime(n))),
                  fields.FactorText)
            << n;
    }
    DivisorSumSieve single(735134400);
    EXPECT_EQ(single.sigma(735134400), 3809756160U);
}

TEST(DivisorSumSieve, LargestThirtyTwoBitLimit) {
    const std::uint32_t limit = 2147483647;
    DivisorSumSieve sieve(limit);
    EXPECT_EQ(sieve.sigma(limit - 1), 6045990912U); // 2 · 3² · 7 · 11 · 31 · 151 · 331
    EXPECT_EQ(sieve.sigma(limit), std::uint64_t{limit} + 1); // a Mersenne prime
    EXPECT_EQ(sieve.largePrime(limit), limit);
}

} // namespace
} // namespace quandrelle
