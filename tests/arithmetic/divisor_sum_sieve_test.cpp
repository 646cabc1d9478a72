// SPDX-License-Identifier: GPL-3.0-or-later
#include "arithmetic/divisor_sum_sieve.hpp"

#include "arithmetic/divisor_sum.hpp"
#include "arithmetic/prime_factors.hpp"
#include "tests/support/brute_force.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace quandrelle {
namespace {

// Calls check(n) for every n from `first` to `last`, with n's block sieved.
template <typename Check>
void forEachNumber(DivisorSumSieve& sieve, std::uint64_t first, std::uint64_t last, Check check) {
    for (std::uint64_t start = first; start <= last; start = sieve.blockEnd()) {
        sieve.sieveBlock(start);
        for (std::uint64_t n = start; n < sieve.blockEnd(); ++n) {
            check(n);
        }
    }
}

std::string largePrimeList(const DivisorSumSieve& sieve, std::uint64_t n) {
    std::string list;
    appendPrimePowersWithLargePrime(list, static_cast<std::int32_t>(n),
                                    static_cast<std::int32_t>(sieve.largePrime(n)));
    return list;
}

// Limits that end inside a block, on a block boundary, and below √ of a block.
TEST(DivisorSumSieve, AgreesWithBruteForceForEveryNumber) {
    const auto sigma = testing::divisorSums(1'000'000);
    for (const std::uint64_t limit : {2U, 3U, 10U, 100U, DivisorSumSieve::kBlockSize,
                                      DivisorSumSieve::kBlockSize + 1, 100'003U, 1'000'000U}) {
        DivisorSumSieve sieve(limit);
        forEachNumber(sieve, 1, limit, [&](std::uint64_t n) {
            ASSERT_EQ(sieve.sigma(n), sigma[n]) << "n " << n << " limit " << limit;
        });
        EXPECT_EQ(sieve.blockEnd(), limit + 1);
    }
}

// Blocks that start anywhere, skip ahead, and stop short of the limit give
// the same σ: each prime finds its next multiple again after a jump.
TEST(DivisorSumSieve, BlocksMayStartAnywhereAndSkipAhead) {
    const auto sigma = testing::divisorSums(300'000);
    DivisorSumSieve sieve(300'000);
    for (const std::uint64_t start : {7U, 20'000U, 36'384U, 99'999U, 250'000U, 299'990U}) {
        sieve.sieveBlock(start);
        for (std::uint64_t n = start; n < sieve.blockEnd(); ++n) {
            ASSERT_EQ(sieve.sigma(n), sigma[n]) << "n " << n << " block from " << start;
        }
    }
    EXPECT_EQ(sieve.blockEnd(), 300'001U);
}

// What largePrime leaves, in every block up to 300,000 under limits small and
// large: 1, or n's largest prime factor, once, above √ of the block's last
// number; above √limit once every prime up to √limit walks the block. In the
// first blocks a prime below √limit may stay (limit 10^5: 131 is left of
// 131), and one between √n and √limit may be divided out (limit 100: 1 of 6).
TEST(DivisorSumSieve, LargePrimeIsTheLargestFactorAboveTheBlocksRoot) {
    for (const std::uint64_t limit : {100U, 100'000U, 1'000'000U, 4'000'000'000U}) {
        DivisorSumSieve sieve(limit);
        const auto limitRoot = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(limit)));
        forEachNumber(sieve, 1, std::min<std::uint64_t>(limit, 300'000), [&](std::uint64_t n) {
            const std::uint64_t left = sieve.largePrime(n);
            const std::vector<PrimePower> powers = primeFactors(n);
            const std::uint64_t last = sieve.blockEnd() - 1;
            if (left != 1) {
                ASSERT_EQ(left, powers.back().prime) << n << " limit " << limit;
                ASSERT_EQ(powers.back().exponent, 1) << n << " limit " << limit;
                ASSERT_GT(left * left, last) << n << " limit " << limit;
            } else if (n > 1 && powers.back().exponent == 1) {
                // Divided out: a prime that walked this block.
                const std::uint64_t largest = powers.back().prime;
                ASSERT_TRUE(largest * largest <= last || largest <= limitRoot)
                    << n << " limit " << limit;
            }
        });
    }
    DivisorSumSieve early(100'000);
    early.sieveBlock(1);
    EXPECT_EQ(early.largePrime(131), 131U);
    DivisorSumSieve tiny(100);
    tiny.sieveBlock(1);
    EXPECT_EQ(tiny.largePrime(6), 1U);
}

// The checksum of a range is the same however the range is cut into blocks,
// and a single wrong σ anywhere in it, by any amount, changes it: what two
// machines compare to find one that computed wrongly.
TEST(DivisorSumSieve, ChecksumCatchesASingleWrongSigma) {
    constexpr std::uint64_t first = 1'000'000'000'000 - 3 * DivisorSumSieve::kBlockSize / 2;
    constexpr std::uint64_t last = first + 3 * DivisorSumSieve::kBlockSize;
    DivisorSumSieve whole(last);
    DivisorSumSieve cut(last);
    std::uint64_t byBlocks = 0;
    std::uint64_t byOtherBlocks = 0;
    std::uint64_t direct = 0;
    std::vector<std::uint64_t> sigmas;
    forEachNumber(whole, first, last, [&](std::uint64_t n) {
        sigmas.push_back(whole.sigma(n));
        direct += whole.sigma(n) * (2 * n + 1);
        if (n + 1 == whole.blockEnd()) {
            byBlocks += whole.checksum();
        }
    });
    for (std::uint64_t start = first; start <= last; start += 1000) {
        cut.sieveBlock(start, std::min(start + 999, last));
        byOtherBlocks += cut.checksum();
    }
    EXPECT_EQ(byBlocks, direct);
    EXPECT_EQ(byOtherBlocks, direct);
    // Each σ wrong by one, by a large amount, and with a bit flipped high up.
    for (std::size_t i = 0; i < sigmas.size(); ++i) {
        const std::uint64_t n = first + i;
        for (const std::uint64_t wrong :
             {sigmas[i] + 1, sigmas[i] - 1, sigmas[i] + (std::uint64_t{1} << 40),
              sigmas[i] ^ (std::uint64_t{1} << 62)}) {
            ASSERT_NE(direct - sigmas[i] * (2 * n + 1) + wrong * (2 * n + 1), direct) << n;
        }
    }
}

// The hit lines of a search take the prime-power list from the sieve's large
// prime; it must read exactly as trial division writes it.
TEST(DivisorSumSieve, LargePrimeGivesTheTrialDivisionList) {
    const std::uint64_t limit = 1'000'000;
    DivisorSumSieve sieve(limit);
    Factorization fields;
    forEachNumber(sieve, 2, limit, [&](std::uint64_t n) {
        auto scratch = static_cast<std::int32_t>(n);
        fields.FactorizeAndSum(scratch);
        ASSERT_EQ(largePrimeList(sieve, n), fields.FactorText) << n;
    });
}

TEST(DivisorSumSieve, NumbersNearABillion) {
    const std::uint64_t limit = 1'000'000'000;
    DivisorSumSieve sieve(limit);
    Factorization fields;
    forEachNumber(sieve, limit - 40'000, limit, [&](std::uint64_t n) {
        auto scratch = static_cast<std::int32_t>(n);
        fields.FactorizeAndSum(scratch);
        ASSERT_EQ(sieve.sigma(n), static_cast<std::uint64_t>(fields.DivisorSum)) << n;
        ASSERT_EQ(largePrimeList(sieve, n), fields.FactorText) << n;
    });
    DivisorSumSieve single(735134400);
    single.sieveBlock(735134400);
    EXPECT_EQ(single.sigma(735134400), 3809756160U);
}

TEST(DivisorSumSieve, LargestThirtyTwoBitLimit) {
    const std::uint64_t limit = 2147483647;
    DivisorSumSieve sieve(limit);
    sieve.sieveBlock(limit - 1);
    // limit − 1 = 2 · 3² · 7 · 11 · 31 · 151 · 331, and limit a Mersenne prime.
    EXPECT_EQ(sieve.sigma(limit - 1), 6045990912U);
    EXPECT_EQ(sieve.sigma(limit), std::uint64_t{limit} + 1);
    EXPECT_EQ(sieve.largePrime(limit), limit);
}

// Past 2^32, where primes above the block size wait in buckets: σ and the
// large prime of every number in windows near 10^10, 10^12 and the largest
// limit, against the factorisation by Pollard's rho. Two blocks that follow
// each other, a jump, and a last block cut short by the limit.
TEST(DivisorSumSieve, WindowsFarBeyondTheWindowsRange) {
    for (const std::uint64_t limit :
         {std::uint64_t{10'000'000'000}, std::uint64_t{1'000'000'000'039},
          DivisorSumSieve::kLargestLimit}) {
        DivisorSumSieve sieve(limit);
        auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(limit)));
        while (root * root > limit) {
            --root;
        }
        while ((root + 1) * (root + 1) <= limit) {
            ++root;
        }
        const std::uint64_t starts[] = {limit - 40 * DivisorSumSieve::kBlockSize - 12345,
                                        limit - 39 * DivisorSumSieve::kBlockSize - 12345,
                                        limit - DivisorSumSieve::kBlockSize / 3};
        for (const std::uint64_t start : starts) {
            sieve.sieveBlock(start);
            for (std::uint64_t n = start; n < sieve.blockEnd(); ++n) {
                const std::vector<PrimePower> powers = primeFactors(n);
                ASSERT_TRUE(divisorSum(powers) == sieve.sigma(n)) << n;
                const std::uint64_t largest = powers.back().prime;
                ASSERT_EQ(sieve.largePrime(n), largest > root ? largest : 1) << n;
            }
        }
        EXPECT_EQ(sieve.blockEnd(), limit + 1);
    }
}

// A copy goes on as the original does, with the original's block in it,
// also past 2^32, where large primes wait in buckets.
TEST(DivisorSumSieve, CopyGoesOnAsTheOriginal) {
    constexpr std::uint64_t limit = 10'000'000'000;
    constexpr std::uint64_t start = limit - 3 * DivisorSumSieve::kBlockSize - 7;
    DivisorSumSieve original(limit);
    original.sieveBlock(start);
    DivisorSumSieve copy(original);
    for (std::uint64_t n = start; n < original.blockEnd(); ++n) {
        ASSERT_EQ(copy.sigma(n), original.sigma(n)) << n;
    }
    for (int block = 0; block < 3; ++block) {
        original.sieveBlock(original.blockEnd());
        copy.sieveBlock(copy.blockEnd());
        ASSERT_EQ(copy.blockStart(), original.blockStart());
        for (std::uint64_t n = copy.blockStart(); n < copy.blockEnd(); ++n) {
            ASSERT_EQ(copy.sigma(n), divisorSum(primeFactors(n))) << n;
            ASSERT_EQ(copy.largePrime(n), original.largePrime(n)) << n;
        }
    }
}

// Blocks sieved with a reach leave out the large primes beyond it; a block
// past that reach, or that asks for a farther one, finds them again: each
// sequence gives σ and the large prime of every number, past 2^32 where
// large primes wait in buckets.
TEST(DivisorSumSieve, BlocksBeyondTheReachFindTheirLargePrimesAgain) {
    constexpr std::uint64_t limit = 10'000'000'000;
    constexpr std::uint64_t block = DivisorSumSieve::kBlockSize;
    constexpr std::uint64_t start = limit - 6 * block;
    struct Step {
        std::uint64_t block; // from start, in blocks
        std::uint64_t reach; // from start, in blocks: the last number's block
    };
    const std::vector<std::vector<Step>> sequences = {
        {{0, 1}, {1, 1}, {2, 5}, {3, 5}},         // past the reach, then a farther one
        {{0, 1}, {1, 3}, {2, 3}, {3, 3}},         // a farther reach while the blocks follow
        {{0, 5}, {1, 2}, {2, 2}, {3, 5}, {4, 5}}, // a nearer reach, then a farther one
    };
    for (std::size_t sequence = 0; sequence < sequences.size(); ++sequence) {
        DivisorSumSieve sieve(limit);
        for (const Step& step : sequences[sequence]) {
            const std::uint64_t first = start + step.block * block;
            const std::uint64_t reach = start + (step.reach + 1) * block - 1;
            sieve.sieveBlock(first, reach, reach);
            for (std::uint64_t n = first; n < sieve.blockEnd(); ++n) {
                const std::vector<PrimePower> factors = primeFactors(n);
                ASSERT_EQ(sieve.sigma(n), divisorSum(factors))
                    << "n " << n << " sequence " << sequence;
                const std::uint64_t largest = factors.back().prime;
                // n's prime above √limit, or none
                ASSERT_EQ(sieve.largePrime(n), largest > 100'000 ? largest : 1)
                    << "n " << n << " sequence " << sequence;
            }
        }
    }
}

} // namespace
} // namespace quandrelle
