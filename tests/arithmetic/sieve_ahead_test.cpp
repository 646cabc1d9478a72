// SPDX-License-Identifier: GPL-3.0-or-later
#include "arithmetic/sieve_ahead.hpp"

#include "tests/support/brute_force.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

namespace quandrelle {
namespace {

constexpr std::uint32_t kBlock = DivisorSumSieve::kBlockSize;

// Helpers, limit: none, one, fewer and more helpers than blocks; limits that
// end inside a block, on the last number of one and on the first of another.
class SieveAheadRange : public ::testing::TestWithParam<std::tuple<unsigned, std::uint32_t>> {};

TEST_P(SieveAheadRange, HandsOutEveryBlockInOrderWithItsDivisorSums) {
    const auto [helpers, limit] = GetParam();
    const auto sigma = testing::divisorSums(limit);
    SieveAhead blocks(limit, helpers);
    DivisorSumSieve plain(limit); // one block after the other, on this thread
    for (std::uint32_t start = 2; start <= limit; start = plain.blockEnd()) {
        plain.sieveBlock(start);
        const DivisorSumSieve& block = blocks.next();
        ASSERT_EQ(block.blockStart(), start);
        ASSERT_EQ(block.blockEnd(), plain.blockEnd());
        for (std::uint32_t n = start; n < block.blockEnd(); ++n) {
            ASSERT_EQ(block.sigma(n), sigma[n]) << "n " << n;
            ASSERT_EQ(block.largePrime(n), plain.largePrime(n)) << "n " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HelpersAndLimits, SieveAheadRange,
                         ::testing::Combine(::testing::Values(0U, 1U, 2U, 3U, 8U),
                                            ::testing::Values(2U, 1000U, kBlock + 1, 2 * kBlock + 1,
                                                              2 * kBlock + 2, 300'007U)));

// A search that is aborted leaves its helpers at any point: before the
// first block, after some, while they wait for slots or sieve. Destruction
// stops them; what was handed out until then is right.
TEST(SieveAhead, StopsAtAnyPoint) {
    constexpr std::uint32_t limit = 40 * kBlock;
    const auto sigma = testing::divisorSums(limit);
    for (const unsigned helpers : {1U, 2U, 5U}) {
        for (const std::uint32_t taken : {0U, 1U, 3U, 9U, 39U}) {
            SieveAhead blocks(limit, helpers);
            for (std::uint32_t k = 0; k < taken; ++k) {
                const DivisorSumSieve& block = blocks.next();
                const std::uint32_t n = block.blockEnd() - 1;
                ASSERT_EQ(block.sigma(n), sigma[n]) << helpers << " helpers, block " << k;
            }
        }
    }
}

// Searches nest: a second range read while the first is left half-way.
TEST(SieveAhead, RangesReadInTurnsDoNotDisturbEachOther) {
    constexpr std::uint32_t limit = 12 * kBlock;
    const auto sigma = testing::divisorSums(limit);
    SieveAhead outer(limit, 3);
    SieveAhead inner(limit, 2);
    for (std::uint32_t k = 0; k < 12; ++k) {
        for (SieveAhead* blocks : {&outer, &inner}) {
            const DivisorSumSieve& block = blocks->next();
            ASSERT_EQ(block.blockStart(), 2 + k * kBlock);
            for (std::uint32_t n = block.blockStart(); n < block.blockEnd(); n += 97) {
                ASSERT_EQ(block.sigma(n), sigma[n]) << "n " << n;
            }
        }
    }
}

} // namespace
} // namespace quandrelle
