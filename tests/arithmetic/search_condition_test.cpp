// SPDX-License-Identifier: GPL-3.0-or-later
#include "arithmetic/search_condition.hpp"

#include "tests/support/assertions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <string>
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
