// SPDX-License-Identifier: GPL-3.0-or-later
// How a search is cut into parts: exactly its range, in parts of whole
// blocks, as many as promised, the same however often it is planned.
#include "command_line/part_plan.hpp"

#include "arithmetic/divisor_sum_sieve.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quandrelle {
namespace {

constexpr std::uint64_t kBlock = DivisorSumSieve::kBlockSize;
constexpr std::uint64_t kFewestBlocks = 16;
constexpr std::uint64_t kMostBlocks = std::uint64_t{1} << 18U;
constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();

struct Range {
    std::uint64_t first;
    std::uint64_t last;
};

std::string named(const Range& range) {
    return "[" + std::to_string(range.first) + ", " + std::to_string(range.last) + "]";
}

// The parts needed to cover `numbers` with parts of `size`.
std::uint64_t partsFor(std::uint64_t numbers, std::uint64_t size) {
    return numbers / size + (numbers % size != 0 ? 1 : 0);
}

const std::vector<Range> ranges = {
    {2, 10},
    {5, 5},
    {0, 0},
    {2, 10'000'000},
    {10'000'000'000, 10'010'000'000},
    {2, 100'000'000'000},
    {2, 1'000'000'000'000},
    {2, 10'000'000'000'000'000},
    {10'000'000'000'000'000 - 5, 10'000'000'000'000'000},
    // 256 parts of 16 blocks exactly, and one number more.
    {1, std::uint64_t{1} << 26U},
    {1, (std::uint64_t{1} << 26U) + 1},
    // The top of the numbers, where first + size could overflow.
    {kTop - 10'000'000, kTop},
    {kTop, kTop},
};

// The parts follow each other from the range's first number to its last,
// none left out and none twice.
TEST(PartPlan, TilesTheRangeExactly) {
    for (const Range& range : ranges) {
        SCOPED_TRACE(named(range));
        const PartPlan plan(range.first, range.last);
        ASSERT_GE(plan.count(), 1U);
        EXPECT_EQ(plan.first(0), range.first);
        EXPECT_EQ(plan.last(plan.count() - 1), range.last);
        for (std::uint64_t part = 0; part < plan.count(); ++part) {
            ASSERT_LE(plan.first(part), plan.last(part)) << "part " << part;
            if (part + 1 < plan.count()) {
                ASSERT_EQ(plan.first(part + 1), plan.last(part) + 1) << "part " << part;
            }
        }
    }
}

// A power of two of blocks, 16 at least and 2^18 at most, and the fewest
// blocks that make no more than 256 parts: about a 256th of the range.
TEST(PartPlan, PartsArePowersOfTwoOfBlocksAboutA256th) {
    EXPECT_EQ(kFewestBlocks * kBlock, 262'144U);
    EXPECT_EQ(kMostBlocks * kBlock, 4'294'967'296U);
    for (const Range& range : ranges) {
        SCOPED_TRACE(named(range));
        const PartPlan plan(range.first, range.last);
        const std::uint64_t numbers = range.last - range.first + 1;
        ASSERT_EQ(plan.size() % kBlock, 0U);
        const std::uint64_t blocks = plan.size() / kBlock;
        EXPECT_TRUE(std::has_single_bit(blocks)) << blocks << " blocks";
        EXPECT_GE(blocks, kFewestBlocks);
        EXPECT_LE(blocks, kMostBlocks);
        for (std::uint64_t part = 0; part + 1 < plan.count(); ++part) {
            ASSERT_EQ(plan.last(part) - plan.first(part) + 1, plan.size()) << "part " << part;
        }
        const std::uint64_t lastPart = plan.count() - 1;
        EXPECT_LE(plan.last(lastPart) - plan.first(lastPart), plan.size() - 1);
        EXPECT_EQ(plan.count(), partsFor(numbers, plan.size()));
        if (blocks < kMostBlocks) {
            EXPECT_LE(plan.count(), 256U);
        }
        if (blocks > kFewestBlocks) {
            EXPECT_GT(partsFor(numbers, plan.size() / 2), 256U) << "parts could be half as large";
        }
    }
}

TEST(PartPlan, JournalOfTheLongestSearchHasAbout2Point3MillionParts) {
    const PartPlan plan(2, 10'000'000'000'000'000);
    EXPECT_EQ(plan.size(), kMostBlocks * kBlock);
    EXPECT_GE(plan.count(), 2'250'000U);
    EXPECT_LE(plan.count(), 2'350'000U);
}

// Up to 2^40 blocks the parts stay as they were (a journal written before
// goes on); beyond, they grow to a 2^22nd of the range: [2, 10^18] has 3.6
// million parts, not 233 million.
TEST(PartPlan, RangesBeyond2To40BlocksHaveLargerParts) {
    const std::uint64_t edge = (std::uint64_t{1} << 40U) * kBlock;
    EXPECT_EQ(PartPlan(1, edge).size(), kMostBlocks * kBlock);
    EXPECT_EQ(PartPlan(1, edge + 1).size(), 2 * kMostBlocks * kBlock);
    const PartPlan longest(2, 1'000'000'000'000'000'000);
    EXPECT_EQ(longest.size(), (std::uint64_t{1} << 24U) * kBlock);
    EXPECT_GE(longest.count(), 3'600'000U);
    EXPECT_LE(longest.count(), 3'700'000U);
    EXPECT_EQ(longest.last(longest.count() - 1), 1'000'000'000'000'000'000U);
}

// What comes before or after has no say: a plan made again, after others,
// is the same part for part.
TEST(PartPlan, DependsOnTheRangeAlone) {
    std::vector<PartPlan> plans;
    for (const Range& range : ranges) {
        plans.emplace_back(range.first, range.last);
    }
    for (std::size_t i = ranges.size(); i-- > 0;) {
        SCOPED_TRACE(named(ranges[i]));
        const PartPlan again(ranges[i].first, ranges[i].last);
        ASSERT_EQ(again.count(), plans[i].count());
        ASSERT_EQ(again.size(), plans[i].size());
        for (std::uint64_t part = 0; part < again.count(); part += 1 + again.count() / 1000) {
            EXPECT_EQ(again.first(part), plans[i].first(part));
            EXPECT_EQ(again.last(part), plans[i].last(part));
        }
    }
}

TEST(PartPlan, AnEmptyRangeHasNoParts) {
    for (const Range& range : std::vector<Range>{{3, 2}, {10'000'000'000, 2}, {kTop, 0}}) {
        EXPECT_EQ(PartPlan(range.first, range.last).count(), 0U) << named(range);
    }
}

} // namespace
} // namespace quandrelle
