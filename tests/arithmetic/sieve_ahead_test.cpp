// SPDX-License-Identifier: GPL-3.0-or-later
#include "arithmetic/sieve_ahead.hpp"

#include "arithmetic/prime_factors.hpp"
#include "tests/support/brute_force.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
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
// end inside a block, on the last number of one and on the first of another;
// on both sides of a batch's end (four blocks), exactly two batches, and a
// last batch of one block.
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
        // Two or more batches of four blocks run the helpers asked for.
        ASSERT_EQ(blocks.helpers() > 0, helpers > 0 && limit >= 2 + 4 * kBlock) << limit;
        ASSERT_EQ(std::vector(block.hits.begin(), block.hits.end()),
                  expectedHits(sigma, start, block.end, 0, 1));
        for (std::size_t i = 0; i < block.hits.size(); ++i) {
            ASSERT_EQ(block.largePrimes[i], plain.largePrime(block.hits[i]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    HelpersAndLimits, SieveAheadRange,
    ::testing::Combine(::testing::Values(0U, 1U, 2U, 3U, 8U),
                       ::testing::Values(2U, 1000U, kBlock + 1, 2 * kBlock + 1, 2 * kBlock + 2,
                                         4 * kBlock + 1, 4 * kBlock + 2, 8 * kBlock + 1,
                                         8 * kBlock + 2, 9 * kBlock + 1, 300'007U)));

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

// A condition changed while helpers have searched ahead under the old one:
// the blocks they hold are searched anew on the caller's thread, but from
// the next free slot on the helpers take the new condition, so only those
// few blocks are.
TEST(SieveAhead, HelpersTakeAChangedCondition) {
    constexpr std::uint64_t limit = 160 * kBlock;
    const SearchCondition primes(0, 1, static_cast<std::uint32_t>(limit));
    const SearchCondition powersOfTwo(1, -1, static_cast<std::uint32_t>(limit));
    constexpr unsigned helpers = 2;
    SieveAhead blocks(2, limit, helpers, primes);
    ASSERT_EQ(blocks.helpers(), helpers);
    for (std::uint64_t k = 0; k < 160; ++k) {
        const SieveAhead::Block block = blocks.next(k < 10 ? primes : powersOfTwo);
        if (k >= 10) {
            ASSERT_EQ(block.hits.size(), std::bit_floor(block.end - 1) >= block.start ? 1U : 0U)
                << k;
        }
    }
    // Held or being searched when it changed: two slots of each helper and
    // the batch at hand, four blocks each.
    EXPECT_LE(blocks.sievedHere(), 4U * (2 * helpers + 1));
}

// The same hits with helpers as with none, from any first number on: a
// range near 10^10 of three batches (larger there: each prime's first
// multiple is found anew at a batch's start) and its primes by the
// Miller–Rabin test in part.
TEST(SieveAhead, FromAnyFirstNumberTheHitsOfOneThread) {
    constexpr std::uint64_t first = 10'000'000'000 - 5'000'000;
    constexpr std::uint64_t limit = 10'000'000'000;
    const SearchCondition primes(std::int64_t{0}, std::int64_t{1});
    SieveAhead alone(first, limit, 0, primes);
    SieveAhead helped(first, limit, 3, primes);
    ASSERT_EQ(helped.helpers(), 3U);
    std::uint64_t checked = 0;
    for (std::uint64_t start = first; start <= limit;) {
        const SieveAhead::Block one = alone.next(primes);
        const SieveAhead::Block many = helped.next(primes);
        ASSERT_EQ(one.start, start);
        ASSERT_EQ(many.start, start);
        ASSERT_EQ(std::vector(one.hits.begin(), one.hits.end()),
                  std::vector(many.hits.begin(), many.hits.end()));
        if (start < first + 4 * kBlock || one.end > limit) {
            std::vector<std::uint64_t> expected;
            for (std::uint64_t n = one.start; n < one.end; ++n) {
                if (isPrime(n)) {
                    expected.push_back(n);
                }
            }
            ASSERT_EQ(std::vector(one.hits.begin(), one.hits.end()), expected) << start;
            checked += one.end - one.start;
        }
        start = one.end;
    }
    EXPECT_GT(checked, 4 * kBlock);
}

// Ranges added one after another while the helpers work, as a cluster hands
// out the parts of a search: of a few numbers, of one block, of blocks and a
// piece, with gaps between them and right after each other, some added only
// once the blocks before them are handed out. Every block lies in its range,
// in order, with the hits and the checksum that brute force gives.
TEST(SieveAhead, RangesAddedWhileTheHelpersWork) {
    constexpr std::uint64_t limit = 60 * kBlock;
    const auto sigma = testing::divisorSums(static_cast<std::uint32_t>(limit));
    const SearchCondition primes(std::int64_t{0}, std::int64_t{1});
    struct Range {
        std::uint64_t first;
        std::uint64_t last;
    };
    const Range ranges[] = {{2, 10},
                            {11, 11 + kBlock - 1},
                            {11 + kBlock, 5 * kBlock + 7},
                            {7 * kBlock, 20 * kBlock + 99},
                            {20 * kBlock + 100, 20 * kBlock + 100},
                            {25 * kBlock + 3, 59 * kBlock}};
    for (const unsigned helpers : {0U, 2U, 5U}) {
        SieveAhead blocks(limit, helpers, primes);
        EXPECT_EQ(blocks.helpers(), helpers);
        std::size_t added = 0;
        for (const Range& range : ranges) {
            // The first three at once, the rest as the blocks run out.
            while (added < std::size(ranges) && (added < 3 || blocks.blocksAhead() == 0)) {
                blocks.add(ranges[added].first, ranges[added].last);
                ++added;
            }
            for (std::uint64_t start = range.first; start <= range.last;) {
                while (!blocks.ready(std::chrono::milliseconds(10))) {
                }
                const SieveAhead::Block block = blocks.next(primes);
                ASSERT_EQ(block.start, start) << helpers << " helpers";
                ASSERT_EQ(block.end, std::min(start + kBlock, range.last + 1));
                ASSERT_EQ(std::vector(block.hits.begin(), block.hits.end()),
                          expectedHits(sigma, block.start, block.end, 0, 1));
                std::uint64_t checksum = 0;
                for (std::uint64_t n = block.start; n < block.end; ++n) {
                    checksum += sigma[n] * (2 * n + 1);
                }
                ASSERT_EQ(block.checksum, checksum) << block.start;
                start = block.end;
            }
        }
        blocks.finish();
        EXPECT_EQ(blocks.blocksAhead(), 0U);
        EXPECT_LE(blocks.sievedHere(), helpers == 0 ? 1000U : 0U);
    }
}

// Nested searches share the helpers all ranges may have running.
TEST(SieveAhead, NestedRangesShareACapOnHelpers) {
    constexpr std::uint64_t limit = 1000 * kBlock;
    const SearchCondition primes(0, 1, static_cast<std::uint32_t>(limit));
    std::vector<std::unique_ptr<SieveAhead>> nested;
    unsigned running = 0;
    for (int level = 0; level < 16; ++level) {
        nested.push_back(std::make_unique<SieveAhead>(2, limit, 64, primes));
        running += nested.back()->helpers();
        nested.back()->next(primes);
    }
    EXPECT_EQ(running, SieveAhead::mostHelpersRunning());
    nested.clear();
    const SieveAhead after(2, limit, 5, primes);
    EXPECT_EQ(after.helpers(), 5U);
}

} // namespace
} // namespace quandrelle
