// SPDX-License-Identifier: GPL-3.0-or-later
#include "arithmetic/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <utility>

namespace quandrelle {
namespace {

// Pins down the conversions between text and numbers: reading a double from the start of a text,
// writing one with or without a sign position, and rounding one to 32 bits. Tables fix the single
// cases, and a round trip ties writer and reader together, since whatever FormatSigned writes must
// parse back to the same double. Values out of range saturate instead of failing, in the reader at
// plus or minus this constant.
constexpr double kMax = std::numeric_limits<double>::max();

struct ParseCase {
    const char* text;
    double value;
};

// Spaces, tabs and line feeds are skipped even between digits, but a carriage return ends the
// number. Reading stops at the first character that cannot continue it, so a second point ends
// "100.000.000" at 100. D serves as an exponent letter like E, an exponent without digits is
// dropped ("1e+" is 1), and a text without a leading number gives 0.
TEST(ParseLeadingNumber, ReadsTheNumberAtTheStartOfTheText) {
    const ParseCase cases[] = {
        {"44", 44},
        {"-1", -1},
        {" 2", 2},
        {"+7", 7},
        {"12.5", 12.5},
        {"12,5", 12},
        {"100.000", 100},
        {"100.000.000", 100},
        {"1.5e9", 1.5e9},
        {"1.5E-3", 0.0015},
        {"2D3", 2000},
        {"2d-1", 0.2},
        {"7x", 7},
        {"1 000", 1000},
        {" \t1\n2 3", 123},
        {"- 4 . 5", -4.5},
        {"1 e 2", 100},
        {".5", 0.5},
        {"-.25", -0.25},
        {"5.", 5},
        {"007", 7},
        {"0.000", 0},
        {"1e", 1},
        {"1e+", 1},
        {"1e-x", 1},
        {"", 0},
        {"   ", 0},
        {"x7", 0},
        {"-", 0},
        {".", 0},
        {"+-3", 0},
        {"&H10", 0},
        {"0x10", 0},
        {"\r5", 0},
        {"nan", 0},
        {"inf", 0},
        {"1e308", 1e308},
        {"1.7976931348623157e308", kMax},
        {"1e309", kMax},
        {"-1e309", -kMax},
        {"1e99999999999999999999999", kMax},
        {"1e-400", 0},
        {"-1e-400", 0},
        {"5e-324", std::numeric_limits<double>::denorm_min()},
        {"0e999999", 0},
        {"0.1", 0.1},
    };
    for (const auto& c : cases) {
        // Compares exactly, without tolerance. As -0.0 equals 0.0, the sign of a zero is left open
        // for "-1e-400".
        EXPECT_EQ(ParseLeadingNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(ParseLeadingNumber, ReadsVeryLongDigitStrings) {
    const std::string fourHundredNines(400, '9');
    EXPECT_EQ(ParseLeadingNumber(fourHundredNines), kMax);
    EXPECT_EQ(ParseLeadingNumber("-" + fourHundredNines), -kMax);
    // 300 digits stay in range and round correctly.
    EXPECT_EQ(ParseLeadingNumber("1" + std::string(300, '0')), 1e300);
    // This is 1e-331, less than half the smallest denormal (about 4.9e-324), so it rounds to zero.
    EXPECT_EQ(ParseLeadingNumber("0." + std::string(330, '0') + "1"), 0.0);
    EXPECT_EQ(ParseLeadingNumber("1." + std::string(100000, '0') + "1"), 1.0);
}

struct FormatCase {
    double value;
    const char* signedText;
    const char* plainText;
};

// The two forms differ only for zero and positive values, where the signed one puts a space in the
// sign position. Fifteen-digit whole numbers are written out, 1e20 takes an exponent, and
// exponents have at least two digits, as in 1E-07.
TEST(FormatSigned, WritesASignPositionThenTheDigits) {
    const FormatCase cases[] = {
        {44, " 44", "44"},
        {0, " 0", "0"},
        {-4, "-4", "-4"},
        {1, " 1", "1"},
        {100, " 100", "100"},
        {10000000, " 10000000", "10000000"},
        {3809756160, " 3809756160", "3809756160"},
        {999999999999999, " 999999999999999", "999999999999999"},
        {-999999999999999, "-999999999999999", "-999999999999999"},
        {1.5, " 1.5", "1.5"},
        {0.5, " 0.5", "0.5"},
        {-2.25, "-2.25", "-2.25"},
        {1e20, " 1E20", "1E20"},
        {-1e-7, "-1E-07", "-1E-07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSigned(c.value), c.signedText) << c.value;
        EXPECT_EQ(FormatPlain(c.value), c.plainText) << c.value;
    }
}

// Whole numbers, fractions, huge and tiny values and random bit patterns all
// read back exactly, and the sign position never holds a plus sign.
TEST(FormatSigned, ReadsBackToTheSameNumber) {
    // The fixed seed makes the engine repeat its sequence, so a failing value can be met again.
    std::mt19937_64 random(20261217);
    std::uniform_int_distribution<long long> whole(-10'000'000'000LL, 10'000'000'000LL);
    std::uniform_real_distribution<double> fraction(-1000.0, 1000.0);
    for (int i = 0; i < 3000; ++i) {
        double bits = 0;
        // Random bits can form an infinity or a NaN. Those are drawn again: a NaN never equals
        // itself, and the reader gives 0 for "inf".
        do {
            bits = std::bit_cast<double>(random());
        } while (!std::isfinite(bits));
        for (const double x : {static_cast<double>(whole(random)), fraction(random), bits}) {
            const std::string text = FormatSigned(x);
            EXPECT_EQ(ParseLeadingNumber(text), x) << text;
            EXPECT_EQ(text.find('+'), std::string::npos) << text;
            EXPECT_TRUE(text[0] == ' ' || text[0] == '-') << text;
        }
    }
    // Edges that random draws hardly reach. Doubles near 1e16 lie 2 apart, so 1e16 + 2 needs all
    // 17 digits; with 16 it would read back as 1e16.
    for (const double x : {kMax, -kMax, std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(), 1e15, 1e16 + 2, 0.1}) {
        EXPECT_EQ(ParseLeadingNumber(FormatSigned(x)), x) << FormatSigned(x);
    }
}

TEST(RoundToInt32, RoundsHalfwayToEvenAndSaturates) {
    // Halves go to the even neighbour: 12.5 to 12, but 13.5 to 14. 2147483647.5 would round to
    // 2147483648, one too many for 32 bits, and so stays at the maximum. Converting an
    // out-of-range double or a NaN directly is undefined in C++, hence the rows for saturation and
    // for NaN giving 0.
    const std::pair<double, std::int32_t> cases[] = {
        {12.5, 12},
        {13.5, 14},
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {2.4, 2},
        {2.6, 3},
        {-2.5, -2},
        {-3.5, -4},
        {1e9, 1'000'000'000},
        {2147483647.4, 2147483647},
        {2147483647.5, 2147483647},
        {9e9, 2147483647},
        {kMax, 2147483647},
        {-2147483648.5, -2147483647 - 1},
        {-3e9, -2147483647 - 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [value, rounded] : cases) {
        EXPECT_EQ(RoundToInt32(value), rounded) << value;
    }
}

} // namespace
} // namespace quandrelle
