// SPDX-License-Identifier: GPL-3.0-or-later
#include "arithmetic/divisor_sum.hpp"

#include "tests/support/assertions.hpp"
#include "tests/support/brute_force.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quandrelle {
namespace {

// Checks trial division and the divisor sum three ways: against brute force for small numbers,
// against worked rows up to the largest accepted argument, and by death tests past it.
// FactorizeAndSum leaves the list and the sum in the fields of its object and reduces the argument
// it is given, so the tests look at all three. A last test reuses one object to show that each
// call starts afresh.
TEST(FactorizeAndSum, AgreesWithBruteForceUpTo20000) {
    const auto sigma = testing::divisorSums(20000);
    Factorization fields;
    for (std::int32_t n = 1; n <= 20000; ++n) {
        // The call divides its argument down in place, so it gets a copy. Passing the counter
        // would trap the loop: 2 is left as 1, and the increment makes it 2 again.
        std::int32_t scratch = n;
        fields.FactorizeAndSum(scratch);
        ASSERT_EQ(fields.DivisorSum, static_cast<std::int64_t>(sigma[static_cast<std::size_t>(n)]))
            << n;
        ASSERT_EQ(fields.FactorText, testing::primePowerList(n)) << n;
    }
}

struct Worked {
    std::int32_t n;
    const char* factorText;
    std::int64_t divisorSum;
    std::int32_t leftOver; // what trial division leaves of the argument
};

class FactorizeAndSumWorked : public ::testing::TestWithParam<Worked> {};

TEST_P(FactorizeAndSumWorked, Results) {
    const Worked& c = GetParam();
    Factorization fields;
    std::int32_t n = c.n;
    fields.FactorizeAndSum(n);
    EXPECT_EQ(fields.FactorText, c.factorText);
    EXPECT_EQ(fields.DivisorSum, c.divisorSum);
    // Read after the call: 360 loses 2^3 and 3^2 and stays at 5, while 25 is divided twice and
    // ends at 1.
    EXPECT_EQ(n, c.leftOver);
}

// Sums need 64 bits although the numbers fit in 32: 10^9 = 2^9 · 5^9 gives 1023 · 2441406 =
// 2497558338, above 2^31 − 1.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FactorizeAndSumWorked,
    ::testing::Values(Worked{1, "", 1, 1}, Worked{2, " 2 ' 1 , ", 3, 1},
                      Worked{3, " 3 ' 1 , ", 4, 1}, Worked{9, " 3 ' 2 , ", 13, 1},
                      Worked{15, " 3 ' 1 ,  5 ' 1 , ", 24, 5}, Worked{25, " 5 ' 2 , ", 31, 1},
                      Worked{44, " 2 ' 2 ,  11 ' 1 , ", 84, 11}, Worked{97, " 97 ' 1 , ", 98, 97},
                      Worked{360, " 2 ' 3 ,  3 ' 2 ,  5 ' 1 , ", 1170, 5},
                      Worked{735134400,
                             " 2 ' 6 ,  3 ' 3 ,  5 ' 2 ,  7 ' 1 ,  11 ' 1 ,  13 ' 1 ,  17 ' 1 , ",
                             3809756160, 17},
                      Worked{999999937, " 999999937 ' 1 , ", 999999938, 999999937},
                      Worked{1000000000, " 2 ' 9 ,  5 ' 9 , ", 2497558338, 1}),
    [](const ::testing::TestParamInfo<Worked>& row) { return "n" + std::to_string(row.param.n); });

// The working values of the trial division stay within 32 bits only up to
// 10^9; beyond, the precondition stops the program instead of overflowing
// (7^11 would overflow 1 + 7 + … + 7^11).
TEST(FactorizeAndSumDeathTest, NumbersBeyondABillionAreRefused) {
    QUANDRELLE_NEEDS_ASSERTIONS();
    std::string list;
    std::int32_t n = 1'977'326'743; // 7^11
    // The pattern must appear in what the dying process prints, so a crash for some other reason
    // fails the test.
    EXPECT_DEATH(appendPrimePowers(n, list), "kLargestFactorized");
    EXPECT_DEATH(appendPrimePowersWithLargePrime(list, 1'977'326'743, 1), "kLargestFactorized");
}

TEST(FactorizeAndSum, NothingCarriesOverFromTheLastCall) {
    Factorization fields;
    std::int32_t big = 735134400;
    fields.FactorizeAndSum(big);
    std::int32_t one = 1;
    fields.FactorizeAndSum(one);
    EXPECT_EQ(fields.FactorText, "");
    EXPECT_EQ(fields.DivisorSum, 1);
    // Every divisor divides 0, so a loop that divides while the remainder is 0 would never end;
    // the call has to return with an empty list.
    std::int32_t zero = 0;
    fields.FactorizeAndSum(zero);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(fields.FactorText, "");
}

} // namespace
} // namespace quandrelle
