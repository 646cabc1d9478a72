// SPDX-License-Identifier: GPL-3.0-or-later
#include "arithmetic/sieve_ahead.hpp"

#include "tests/support/brute_force.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace quandrelle {
namespace {

constexpr std::uint64_t kBlock = DivisorSumSieve::kBlockSize;

// The numbers first ≤ n < end with σ(n) = (k1 + 1)·n + k2, from brute force.
std::vector<std::uint64_t> expectedHits(const std::vector<std::uint64_t>& sigma,
                                        std::uint64_t first, std::uint64_t end, std::int64_t k1,
                                        std::int64_t k2) {
    std::vector<std::uint64_t> hits;
    for (std::uint64_t n = first; n < end; ++n) {
        if (static_cast<std::int64_t>(sigma[n]) == (k1 + 1) * static_cast<std::int64_t>(n) + k2) {
            hits.push_back(n);
        }
    }
    return hits;
}

// Helpers, limit: none, one, fewer and more helpers than blocks; limits that
// end inside a block, on the last number of one and on the first of another.
class SieveAheadRange : public ::testing::TestWithParam<std::tuple<unsigned, std::uint64_t>> {};

TEST_P(SieveAheadRange, HandsOutEveryBlockInOrderWithItsHits) {
    const auto [helpers, limit] = GetParam();
    const auto sigma = testing::divisorSums(static_cast<std::uint32_t>(limit));
    const SearchCondition primes(0, 1, static_cast<std::uint32_t>(limit));
    SieveAhead blocks(2, limit, helpers, primes);
    DivisorSumSieve plain(limit); // one block after the other, on this thread
    for (std::uint64_t start = 2; start <= limit; start = plain.blockEnd()) {
        plain.sieveBlock(start);
        const SieveAhead::Block block = blocks.next(primes);
        ASSERT_EQ(block.start, start);
        ASSERT_EQ(block.end, plain.blockEnd());
        ASSERT_EQ(std::vector(block.hits.begin(), block.hits.end()),
                  expectedHits(sigma, start, block.end, 0, 1));
        for (std::size_t i = 0; i < block.hits.size(); ++i) {
            ASSERT_EQ(block.largePrimes[i], plain.largePrime(block.hits[i]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HelpersAndLimits, SieveAheadRange,
                         ::testing::Combine(::testing::Values(0U, 1U, 2U, 3U, 8U),
                                            ::testing::Values(2U, 1000U, kBlock + 1, 2 * kBlock + 1,
                                                              2 * kBlock + 2, 300'007U)));

// The condition changes between blocks, while helpers have found hits ahead
// under the old one: every block's hits are those of the condition it was
// asked with.
TEST(SieveAhead, HitsFollowTheConditionOfEachBlock) {
    constexpr std::uint64_t limit = 30 * kBlock;
    const auto sigma = testing::divisorSums(static_cast<std::uint32_t>(limit));
    const SearchCondition primes(0, 1, static_cast<std::uint32_t>(limit));
    const SearchCondition powersOfTwo(1, -1, static_cast<std::uint32_t>(limit));
    const SearchCondition fractional(
        0.5, 0.25, static_cast<std::uint32_t>(limit)); // meets no number, in doubles
    for (const unsigned helpers : {0U, 1U, 4U}) {
        SieveAhead blocks(2, limit, helpers, primes);
        for (std::uint64_t k = 0; k < 30; ++k) {
            const bool powers = k % 7 >= 3;
            const SearchCondition& condition = k % 11 == 10 ? fractional
                                               : powers     ? powersOfTwo
                                                            : primes;
            const SieveAhead::Block block = blocks.next(condition);
            const auto expected = k % 11 == 10 ? std::vector<std::uint64_t>{}
                                               : expectedHits(sigma, block.start, block.end,
                                                              powers ? 1 : 0, powers ? -1 : 1);
            ASSERT_EQ(std::vector(block.hits.begin(), block.hits.end()), expected)
                << helpers << " helpers, block " << k;
        }
    }
}

// A search that is aborted leaves its helpers at any point: before the
// first block, after some, while they wait for slots or sieve. Destruction
// stops them; what was handed out until then is right.
TEST(SieveAhead, StopsAtAnyPoint) {
    constexpr std::uint64_t limit = 40 * kBlock;
    const auto sigma = testing::divisorSums(static_cast<std::uint32_t>(limit));
    const SearchCondition primes(0, 1, static_cast<std::uint32_t>(limit));
    for (const unsigned helpers : {1U, 2U, 5U}) {
        for (const std::uint64_t taken : {0U, 1U, 3U, 9U, 39U}) {
            SieveAhead blocks(2, limit, helpers, primes);
            for (std::uint64_t k = 0; k < taken; ++k) {
                const SieveAhead::Block block = blocks.next(primes);
                ASSERT_EQ(std::vector(block.hits.begin(), block.hits.end()),
                          expectedHits(sigma, block.start, block.end, 0, 1))
                    << helpers << " helpers, block " << k;
            }
        }
    }
}

// Searches nest: a second range read while the first is left half-way.
TEST(SieveAhead, RangesReadInTurnsDoNotDisturbEachOther) {
    constexpr std::uint64_t limit = 12 * kBlock;
    const auto sigma = testing::divisorSums(static_cast<std::uint32_t>(limit));
    const SearchCondition primes(0, 1, static_cast<std::uint32_t>(limit));
    SieveAhead outer(2, limit, 3, primes);
    SieveAhead inner(2, limit, 2, primes);
    for (std::uint64_t k = 0; k < 12; ++k) {
        for (SieveAhead* blocks : {&outer, &inner}) {
            const SieveAhead::Block block = blocks->next(primes);
            ASSERT_EQ(block.start, 2 + k * kBlock);
            ASSERT_EQ(std::vector(block.hits.begin(), block.hits.end()),
                      expectedHits(sigma, block.start, block.end, 0, 1));
        }
    }
}

} // namespace
} // namespace quandrelle
