// SPDX-License-Identifier: GPL-3.0-or-later
#include "arithmetic/search_condition.hpp"

#include "arithmetic/divisor_sum_sieve.hpp"

#include "tests/support/assertions.hpp"
#include "tests/support/brute_force.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace quandrelle {
namespace {

constexpr double kTwoTo53 = 9007199254740992.0;

// S(n) = k1·n + k2 as the window defines it: the whole number S(n) against
// k1 times n plus k2 in double precision, for exact equality.
bool definition(std::uint64_t sigma, std::uint64_t n, double k1, double k2) {
    return static_cast<double>(static_cast<std::int64_t>(sigma) - static_cast<std::int64_t>(n)) ==
           k1 * static_cast<double>(n) + k2;
}

// The numbers first, first + 1, … whose σ, given in order, meet the
// condition: as the search finds them, and as the definition finds them.
std::vector<std::uint64_t> foundHits(const SearchCondition& condition, std::uint64_t first,
                                     const std::vector<std::uint64_t>& sigmas) {
    std::vector<std::uint64_t> hits(sigmas.size());
    const auto end = first + sigmas.size();
    const auto sigmaOf = [&](std::uint64_t n) { return sigmas[n - first]; };
    hits.resize(condition.findHits(first, end, sigmaOf, hits));
    return hits;
}

std::vector<std::uint64_t> definedHits(double k1, double k2, std::uint64_t first,
                                       const std::vector<std::uint64_t>& sigmas) {
    std::vector<std::uint64_t> hits;
    for (std::uint64_t i = 0; i < sigmas.size(); ++i) {
        if (definition(sigmas[i], first + i, k1, k2)) {
            hits.push_back(first + i);
        }
    }
    return hits;
}

struct Coefficients {
    double k1;
    double k2;
    std::uint32_t limit;
    bool exact; // whether the integer form may serve
};

TEST(SearchCondition, IntegerFormOnlyWhereDoublesAreExact) {
    const Coefficients cases[] = {
        {1, -1, 10'000'000, true},
        {0, 1, 10'000'000, true},
        {-0.0, -0.0, 10'000'000, true},
        {3, -12, 10'000'000, true},
        {0, kTwoTo53 - 1, 10'000'000, true},
        {0, -(kTwoTo53 - 1), 10'000'000, true},
        {0, kTwoTo53, 10'000'000, false},
        {900'719'925, 0, 10'000'000, true},  // 9007199250000000 < 2^53
        {900'719'926, 0, 10'000'000, false}, // 9007199260000000 > 2^53
        {900'719'925, 4'740'991, 10'000'000, true},
        {900'719'925, 4'740'992, 10'000'000, false},
        {1, 0.5, 10'000'000, false},
        {1, -1e-300, 10'000'000, false},
        {0.5, 0, 10'000'000, false},
        {1e300, 0, 10, false},
        {0, 1e300, 10, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchCondition(c.k1, c.k2, c.limit).exact(), c.exact)
            << "k1 " << c.k1 << " k2 " << c.k2;
    }
}

// A limit below 1 would let a k1 too large for an integer pass as exact.
TEST(SearchConditionDeathTest, LimitBelowOneIsRefused) {
    QUANDRELLE_NEEDS_ASSERTIONS();
    EXPECT_DEATH(SearchCondition(1e300, 0, 0), "limit >= 1");
}

// The integer form gives what the definition gives, for every whole σ a
// number can have up to where S(n) leaves the exact doubles: right at
// k1·n + k2, beside it, and anywhere.
TEST(SearchCondition, SaysWhatTheDoubleComparisonSays) {
    std::mt19937_64 random(17);
    const auto uniform = [&](double low, double high) {
        return std::floor(std::uniform_real_distribution<double>(low, high)(random));
    };
    std::vector<Coefficients> conditions = {
        {1, -1, 10'000'000, true},
        {1, 0, 10'000'000, true},
        {0, 1, 10'000'000, true},
        {2, 0, 10'000'000, true},
        {0, kTwoTo53 - 1, 10'000'000, true},
        {900'719'925, 4'740'991, 10'000'000, true},
        {0, -(kTwoTo53 - 1), 10'000'000, true},
    };
    for (int i = 0; i < 200; ++i) {
        const auto limit = static_cast<std::uint32_t>(uniform(2, 2'147'483'647));
        const double k1 = uniform(-1000, 1000);
        const double k2 = uniform(-1e12, 1e12);
        conditions.push_back({k1, k2, limit, true});
    }
    for (const auto& c : conditions) {
        const SearchCondition condition(c.k1, c.k2, c.limit);
        ASSERT_TRUE(condition.exact()) << "k1 " << c.k1 << " k2 " << c.k2;
        for (int run = 0; run < 100; ++run) {
            // 20 consecutive numbers, each σ right at k1·n + k2, beside it,
            // or anywhere, as long as some number can have it.
            const auto first = static_cast<std::uint32_t>(uniform(1, c.limit - 19));
            std::vector<std::uint64_t> sigmas;
            for (std::uint32_t n = first; n < first + 20; ++n) {
                const double target = c.k1 * n + c.k2; // exact here
                double s = uniform(0, 1e12);
                switch (static_cast<int>(uniform(0, 4))) {
                case 0:
                    s = target - 1;
                    break;
                case 1:
                    s = target;
                    break;
                case 2:
                    s = target + 1;
                    break;
                default:
                    break;
                }
                s = std::clamp(s, -static_cast<double>(n), kTwoTo53); // S(n) that σ can give
                sigmas.push_back(static_cast<std::uint64_t>(s + n));
            }
            ASSERT_EQ(foundHits(condition, first, sigmas), definedHits(c.k1, c.k2, first, sigmas))
                << "k1 " << c.k1 << " k2 " << c.k2 << " from " << first;
        }
    }
}

// Every other condition is the definition itself.
TEST(SearchCondition, OtherCoefficientsCompareInDoubles) {
    const Coefficients others[] = {
        {1, 0.5, 1000, false},      {0.5, 0, 1000, false},   {1e300, 0, 1000, false},
        {0, kTwoTo53, 1000, false}, {0, -1e20, 1000, false},
    };
    for (const auto& c : others) {
        const SearchCondition condition(c.k1, c.k2, c.limit);
        std::vector<std::uint64_t> sigmas;
        for (std::uint32_t n = 1; n <= c.limit; ++n) {
            const std::uint64_t candidates[] = {std::uint64_t{n} + 1, std::uint64_t{3} * n,
                                                static_cast<std::uint64_t>(kTwoTo53) + n};
            sigmas.push_back(candidates[n % 3]);
        }
        EXPECT_EQ(foundHits(condition, 1, sigmas), definedHits(c.k1, c.k2, 1, sigmas))
            << "k1 " << c.k1 << " k2 " << c.k2;
    }
    // k2 = 2^53 is reached: S(7) = 2^53 meets 0·7 + 2^53.
    const std::vector<std::uint64_t> reached = {static_cast<std::uint64_t>(kTwoTo53) + 7};
    EXPECT_EQ(foundHits(SearchCondition(0, kTwoTo53, 1000), 7, reached),
              std::vector<std::uint64_t>{7});
}

} // namespace
} // namespace quandrelle

namespace quandrelle {
namespace {

struct Pair {
    std::uint64_t n;
    std::int64_t k1;
    std::int64_t k2;
    friend bool operator==(const Pair&, const Pair&) = default;
};

// The pairs of k1 … k1 + k1Span, k2 … k2 + k2Span that first, first + 1, …
// meet, σ given in order: as the search finds them, and by trying each k1.
std::vector<Pair> foundPairs(std::int64_t k1, std::uint64_t k1Span, std::int64_t k2,
                             std::uint64_t k2Span, std::uint64_t first,
                             const std::vector<std::uint64_t>& sigmas) {
    const SearchCondition condition(k1, k1Span, k2, k2Span);
    std::vector<Pair> pairs;
    for (const std::uint64_t n : foundHits(condition, first, sigmas)) {
        condition.forEachPair(n, sigmas[n - first], [&](std::int64_t a, std::int64_t b) {
            pairs.push_back({n, a, b});
        });
    }
    return pairs;
}

std::vector<Pair> triedPairs(std::int64_t k1, std::int64_t k1Last, std::int64_t k2,
                             std::uint64_t k2Span, std::uint64_t first,
                             const std::vector<std::uint64_t>& sigmas) {
    std::vector<Pair> pairs;
    for (std::uint64_t n = first; n < first + sigmas.size(); ++n) {
        // Up to the k1 whose lowest value passes σ(n).
        for (std::int64_t a = k1;
             a <= k1Last && (Int128{a} + 1) * n + k2 <= Int128{sigmas[n - first]}; ++a) {
            const Int128 b = Int128{sigmas[n - first]} - (Int128{a} + 1) * n;
            if (b <= Int128{k2} + k2Span) {
                pairs.push_back({n, a, static_cast<std::int64_t>(b)});
            }
        }
    }
    return pairs;
}

TEST(SearchConditionRanges, EveryPairOfTheRangesAsTryingEachPairFindsIt) {
    const std::vector<std::uint64_t> all = testing::divisorSums(30000);
    const std::vector<std::uint64_t> sigmas(all.begin() + 1, all.end());
    constexpr auto kEvery = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // k1, its span, k2, its span: one k1 and ranges of k2, ranges of both,
    // every k1 ("*"), and ranges wider than the first numbers.
    const struct {
        std::int64_t k1;
        std::uint64_t k1Span;
        std::int64_t k2;
        std::uint64_t k2Span;
    } cases[] = {{1, 0, -100, 200},
                 {1, 0, 0, 0},
                 {0, 3, -50, 100},
                 {1, 4, 0, 0},
                 {0, kEvery, 0, 0},
                 {0, kEvery, -3, 6},
                 {2, kEvery - 2, -20000, 20000},
                 {0, 0, 1, 0},
                 {5, 2, -7, 0},
                 {0, 8, 0, 20000},
                 {3, 0, -1000000, 0}};
    for (const auto& c : cases) {
        const auto k1Last = static_cast<std::int64_t>(Int128{c.k1} + c.k1Span);
        EXPECT_EQ(foundPairs(c.k1, c.k1Span, c.k2, c.k2Span, 1, sigmas),
                  triedPairs(c.k1, k1Last, c.k2, c.k2Span, 1, sigmas))
            << c.k1 << " +" << c.k1Span << ", " << c.k2 << " +" << c.k2Span;
    }
}

TEST(SearchConditionRanges, NumbersNearTheLargestLimitAndPlantedPairs) {
    // σ planted at and around the edges of the pairs of the ranges, for n
    // up to the sieve's largest limit: whatever the differences modulo 2^64,
    // only the true pairs come out.
    std::mt19937_64 random(39);
    const std::uint64_t first = DivisorSumSieve::kLargestLimit - 5000;
    for (const auto& [k1, k1Span, k2, k2Span] :
         {std::tuple<std::int64_t, std::uint64_t, std::int64_t, std::uint64_t>{1, 0, -100, 200},
          {0, 5, -10, 20},
          {1, 3, -1'000'000'000'000'000'000, 0},
          {0, 0, 1'000'000'000'000'000'000, 3}}) {
        std::vector<std::uint64_t> sigmas;
        for (std::uint64_t n = first; n <= DivisorSumSieve::kLargestLimit; ++n) {
            const auto a =
                static_cast<std::int64_t>(k1 + static_cast<std::int64_t>(random() % (k1Span + 3)));
            const Int128 around =
                (Int128{a} + 1) * n + k2 + static_cast<std::int64_t>(random() % (k2Span + 5)) - 2;
            sigmas.push_back(static_cast<std::uint64_t>(std::max<Int128>(around, 1)));
        }
        const std::vector<Pair> found = foundPairs(k1, k1Span, k2, k2Span, first, sigmas);
        EXPECT_EQ(found, triedPairs(k1, k1 + static_cast<std::int64_t>(k1Span), k2, k2Span, first,
                                    sigmas));
        EXPECT_GT(found.size(), 500U); // the planted pairs are there to be found
    }
}

} // namespace
} // namespace quandrelle
