// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_window.hpp"

#include "arithmetic/number_text.hpp"
#include "commands/commands.hpp"
#include "commands/controls.hpp"
#include "tests/support/brute_force.hpp"
#include "tests/support/known_output.hpp"
#include "tests/support/output_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace quandrelle::testing {
namespace {

// Runs searches through the scripted window and compares the output text with one built from known
// sequences, from a predicate over n or from a plain search over divisor sums. Actions in the
// middle of a search are scheduled with during() before the search is started, since the click on
// Command3 returns only when that search has ended. numberAtPump turns the pump of an action into
// the number about to be tested, which is where the expected text changes.
const std::string kStarted = startedLine();
const std::string kFinished = finishedLine();

// The number a search is about to test at its k-th pump.
constexpr std::int64_t numberAtPump(std::int64_t k) {
    // The first pump comes before 2, and each later one a whole block further on. Pump 2 stands at
    // 16386, so a block holds 16384 numbers and pump 3 stands at 32770. The count k is that of one
    // search; the window's own counter also includes nested searches.
    return 2 + (k - 1) * Commands::kNumbersPerPump;
}

std::string hits(std::initializer_list<std::int64_t> numbers) {
    std::string lines;
    for (const auto n : numbers) {
        lines += hitLine(n);
    }
    return lines;
}

// The hit lines for the n in [first, last] that `isHit` accepts.
template <typename IsHit> std::string hitsFrom(std::int64_t first, std::int64_t last, IsHit isHit) {
    std::string lines;
    // Both ends belong to the range. Neighbouring parts therefore have to be split as at - 1 and
    // at, or a hit would be listed twice or lost.
    for (std::int64_t n = first; n <= last; ++n) {
        if (isHit(n)) {
            lines += hitLine(n);
        }
    }
    return lines;
}

std::string powersOfTwo(std::int64_t first, std::int64_t last) {
    // n & (n - 1) clears the lowest set bit, so only a power of two leaves zero: 8 & 7 = 0, but 12
    // & 11 = 8. Zero would pass as well, so a range has to start above it.
    return hitsFrom(first, last, [](std::int64_t n) { return (n & (n - 1)) == 0; });
}

TEST(RangeSearch, InitialValuesFindThePowersOfTwo) {
    ScriptedWindow window;
    // The untouched boxes mean k1 = 1, k2 = -1 and a limit of 100. A hit is an n whose proper
    // divisors sum to n - 1, as 1 + 2 + 4 = 7 does for 8.
    window.click(Control::Command3);
    EXPECT_EQ(window.output(), "\r\nSuche gestartet\r\n"
                               " 2  Primfaktoren: 2 ' 1 , \r\n"
                               " 4  Primfaktoren: 2 ' 2 , \r\n"
                               " 8  Primfaktoren: 2 ' 3 , \r\n"
                               " 16  Primfaktoren: 2 ' 4 , \r\n"
                               " 32  Primfaktoren: 2 ' 5 , \r\n"
                               " 64  Primfaktoren: 2 ' 6 , \r\n"
                               "\r\nSuche beendet\r\n");
}

struct Condition {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // in the table.
    const char* what;
    // Coefficients as text, just as they stand in the boxes. The leading blank of " 2" is what the
    // coefficient buttons write in place of a minus sign.
    const char* k1;
    const char* k2;
    int limitExponent;
    std::vector<std::int64_t> expected;
};

class KnownSequences : public ::testing::TestWithParam<Condition> {};

TEST_P(KnownSequences, AreListed) {
    const Condition& c = GetParam();
    ScriptedWindow window;
    window.type(Control::txtK1, c.k1);
    window.type(Control::txtK2, c.k2);
    // The scroll bar starts at 1 while the limit reads 100, and scrollTo raises no Change for an
    // unchanged value. Without the detour through 7, the row with exponent 1 would search up to
    // 100 and list more primes than 2, 3, 5 and 7.
    window.scrollTo(7);
    window.scrollTo(c.limitExponent);
    window.click(Control::Command3);
    std::string lines;
    for (const auto n : c.expected) {
        lines += hitLine(n);
    }
    EXPECT_EQ(window.output(), kStarted + lines + kFinished);
}

// Each row lists the n whose proper divisors sum to k1·n + k2: for 24 they sum to 36 = 24 + 12.
// The text "-1,5" is read only up to the comma, so that row finds the powers of two again. With
// 0.5 the right side is never whole, and with 0 and 0 nothing matches, because 1 divides every n
// from 2 on.
INSTANTIATE_TEST_SUITE_P(
    RangeSearch, KnownSequences,
    ::testing::Values(Condition{"PerfectNumbers", "1", "0", 4, {6, 28, 496, 8128}},
                      Condition{"TriperfectToAThousand", " 2", "0", 3, {120, 672}},
                      Condition{"TriperfectToAMillion", " 2", "0", 6, {120, 672, 523776}},
                      Condition{"FourPerfect", " 3", "0", 5, {30240, 32760}},
                      Condition{"CommaEndsK2", "1", "-1,5", 2, {2, 4, 8, 16, 32, 64}},
                      Condition{"FractionNeverMatches", "1", "0.5", 4, {}},
                      Condition{"Primes", " 0", " 1", 1, {2, 3, 5, 7}},
                      Condition{"NoNumberHasNoDivisor", " 0", " 0", 4, {}},
                      Condition{"NoQuasiperfectNumber", "1", " 1", 5, {}},
                      Condition{"SumTwelveAboveN", "1", " 12", 2, {24, 30, 42, 54, 66, 78}}),
    [](const ::testing::TestParamInfo<Condition>& row) { return std::string(row.param.what); });

TEST(RangeSearch, CountsThePrimesBelowOneHundredThousand) {
    ScriptedWindow window;
    window.type(Control::txtK1, " 0");
    window.type(Control::txtK2, " 1");
    window.scrollTo(5);
    window.click(Control::Command3);
    EXPECT_EQ(countOf(window.output(), "Primfaktoren:"), 9592U);
    // 99991 is the largest prime below 100,000. Finding its line directly before the closing line
    // shows that the list runs to the end and that nothing follows it.
    EXPECT_NE(window.output().find(hitLine(99991) + kFinished), std::string::npos);
}

// The search as written plainly: σ by summing divisors, the coefficients
// read anew for every number, every hit appended at once.
std::string plainSearch(double k1, double k2) {
    // Built once and shared by all parameter rows. The table's end is also the end of the plain
    // search, so it has to agree with the 10^6 that the test scrolls to.
    static const auto sigma = divisorSums(1'000'000);
    std::string out = kStarted;
    for (std::size_t n = 2; n < sigma.size(); ++n) {
        const auto x = static_cast<std::int64_t>(n);
        const auto properSum = static_cast<std::int64_t>(sigma[n]) - x;
        // Compared in double, because k2 may be a fraction or huge. The whole numbers that occur
        // here are far below 2^53 and so exact, while 0.25 or 1e300 simply never meets a whole
        // sum.
        if (static_cast<double>(properSum) == k1 * static_cast<double>(x) + k2) {
            out += hitLine(x);
        }
    }
    return out + kFinished;
}

class SameHitsAsThePlainSearch
    : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(SameHitsAsThePlainSearch, UpToAMillion) {
    const auto& [k1, k2] = GetParam();
    ScriptedWindow window;
    window.type(Control::txtK1, k1);
    window.type(Control::txtK2, k2);
    window.scrollTo(6);
    window.click(Control::Command3);
    EXPECT_EQ(window.output(), plainSearch(ParseLeadingNumber(k1), ParseLeadingNumber(k2)));
}

INSTANTIATE_TEST_SUITE_P(RangeSearch, SameHitsAsThePlainSearch,
                         ::testing::Values(std::pair{"1", "-1"}, std::pair{"1", "0"},
                                           std::pair{" 0", " 1"}, std::pair{" 2", " 0"},
                                           std::pair{"1", " 1"}, std::pair{" 0", " 1e300"},
                                           std::pair{"1", "0.25"}, std::pair{" 3", "-12"},
                                           std::pair{" 0", " 7"}, std::pair{"1", " 36"}),
                         [](const auto& row) {
                             // k1 and k2 as typed: "-" written m, "." written p, blanks left out.
                             std::string name;
                             // The test framework accepts only letters, digits and underscores in
                             // a name, and no name twice. " 3" and "-12" give k1_3_k2_m12.
                             for (const char c : std::string("k1_") + row.param.first + "_k2_" +
                                                     row.param.second) {
                                 if (c == '-') {
                                     name += 'm';
                                 } else if (c == '.') {
                                     name += 'p';
                                 } else if (c != ' ') {
                                     name += c;
                                 }
                             }
                             return name;
                         });

TEST(RangeSearch, AbortWhileIdleStopsTheNextSearchAtTwo) {
    ScriptedWindow window;
    window.click(Control::Command6);
    // With no search running the click can only leave its mark: "0" stays in the tag until a
    // search looks at it.
    EXPECT_EQ(window.Tag(Control::Command6), "0");
    window.click(Control::Command3);
    // The request is seen before the first number is tested, hence the 2 and no hit. Ending the
    // search puts the tag back to "1", so the next one runs through.
    EXPECT_EQ(window.output(), std::string(kStarted) + "\r\nSuche abgebrochen bei 2\r\n");
    EXPECT_EQ(window.Tag(Control::Command6), "1");
    window.click(Control::Command2);
    window.click(Control::Command3);
    EXPECT_EQ(window.output(), kStarted + hits({2, 4, 8, 16, 32, 64}) + kFinished);
}

// One click, handled by the pump before a block of a search for the powers
// of two up to 100,000, and what the output then holds; `at` is the number
// the search was about to test. Afterwards the window works as before.
struct ClickDuringASearch {
    const char* what;
    // Counts from 1. A row with 3 has its click handled when the search stands at 32770.
    long pump;
    Control control;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // position as an argument.
    std::string (*output)(std::int64_t at);
};

class ClicksDuringASearch : public ::testing::TestWithParam<ClickDuringASearch> {};

TEST_P(ClicksDuringASearch, AreHandledAtTheNextPump) {
    const ClickDuringASearch& c = GetParam();
    ScriptedWindow window;
    // The first block reaches to 16385, so a search up to 100 would be over before the second pump
    // and the scheduled click would never run.
    window.scrollTo(5);
    window.during(c.pump, [&] { window.click(c.control); });
    window.click(Control::Command3);
    EXPECT_EQ(window.output(), c.output(numberAtPump(c.pump)));
    // Whatever the click was, the tag must be back at "1", or the search below would stop at 2.
    EXPECT_EQ(window.Tag(Control::Command6), "1");
    window.click(Control::Command2);
    window.scrollTo(1);
    window.click(Control::Command3);
    EXPECT_EQ(window.output(), kStarted + hits({2, 4, 8}) + kFinished);
}

INSTANTIATE_TEST_SUITE_P(
    RangeSearch, ClicksDuringASearch,
    ::testing::Values(
        // STOP ends it, naming the next untested number.
        ClickDuringASearch{
            "Stop", 3, Control::Command6,
            [](std::int64_t at) { return kStarted + powersOfTwo(2, at - 1) + abortedLine(at); }},
        // x clears, and the later lines start a new text.
        ClickDuringASearch{"Clear", 3, Control::Command2,
                           [](std::int64_t at) { return powersOfTwo(at, 100'000) + kFinished; }},
        // A report comes between two hits and disturbs nothing.
        ClickDuringASearch{"Report", 2, Control::Command1,
                           [](std::int64_t at) {
                               // The number box still holds its initial 44, so the report is the
                               // one for 44. It falls between 16384, the last hit of the first
                               // block, and 32768.
                               return kStarted + powersOfTwo(2, at - 1) +
                                      std::string(kReportFor44) + powersOfTwo(at, 100'000) +
                                      kFinished;
                           }}),
    [](const ::testing::TestParamInfo<ClickDuringASearch>& row) {
        return std::string(row.param.what);
    });

// A change handled by a pump applies from the number about to be tested on,
// that number included: here it is a hit of the new condition only.
TEST(RangeSearch, CoefficientChangesApplyToTheNumberAboutToBeTested) {
    const std::int64_t limit = 100'000;
    // Must cover the same 10^5 that scrollTo(5) sets, as the expected hits are looked up to that
    // limit.
    const auto sigma = divisorSums(limit);
    const auto properSum = [&](std::int64_t n) {
        return static_cast<std::int64_t>(sigma[static_cast<std::size_t>(n)]) - n;
    };
    const std::int64_t changedAt = numberAtPump(2);
    {
        ScriptedWindow window;
        window.scrollTo(5);
        window.during(2, [&] {
            window.type(Control::txtK1, " 0");
            // With k1 = 0 the condition is just a sum equal to k2. For 16386 = 2·3·2731 the
            // divisors sum to 3·4·2732 = 32784, so k2 becomes 32784 - 16386 = 16398. The old
            // condition asked for 16385, so 16386 is a hit only if the change applies to it
            // already.
            window.type(Control::txtK2, FormatSigned(static_cast<double>(properSum(changedAt))));
        });
        window.click(Control::Command3);
        const std::string after = hitsFrom(
            changedAt, limit, [&](std::int64_t n) { return properSum(n) == properSum(changedAt); });
        // Checks the test's own premise: the first line expected after the change is that of
        // changedAt.
        EXPECT_EQ(after.substr(0, hitLine(changedAt).size()), hitLine(changedAt));
        EXPECT_EQ(window.output(), kStarted + powersOfTwo(2, changedAt - 1) + after + kFinished);
    }
    ScriptedWindow window;
    window.scrollTo(5);
    // Actions scheduled for one pump run in this order, all before the next block is tested. The
    // k2 = 0 between the two clicks on Command5 therefore never decides a number.
    window.during(2, [&] { window.click(Control::Command4, 1); }); // k1 = 0
    window.during(2, [&] { window.click(Control::Command5, 0); });
    window.during(2, [&] { window.click(Control::Command5, 0); }); // k2 = 1: the primes
    window.click(Control::Command3);
    EXPECT_EQ(window.output(),
              kStarted + powersOfTwo(2, changedAt - 1) +
                  hitsFrom(changedAt, limit, [&](std::int64_t n) { return properSum(n) == 1; }) +
                  kFinished);
}

TEST(RangeSearch, ScrollingDuringASearchChangesOnlyTheText) {
    ScriptedWindow window;
    window.during(1, [&] { window.scrollTo(2); });
    window.during(1, [&] { window.scrollTo(1); });
    window.click(Control::Command3);
    // The hits 16, 32 and 64 lie above the new limit of 10: a running search keeps the limit it
    // started with, and only the text box follows the scroll bar.
    EXPECT_EQ(window.output(), kStarted + hits({2, 4, 8, 16, 32, 64}) + kFinished);
    EXPECT_EQ(window.Text(Control::txtGrenze), "10");
}

TEST(RangeSearch, AbortStopsOnlyTheInnermostSearch) {
    ScriptedWindow window;
    window.scrollTo(5);
    window.during(2, [&] { window.click(Control::Command3); }); // the outer one at its 2nd pump
    window.during(4, [&] { window.click(Control::Command6); }); // the nested one at its 2nd
    window.click(Control::Command3);
    const std::int64_t at = numberAtPump(2);
    // The nested search writes its whole text inside the outer one's pump. Its end must put the
    // tag back to "1", or the outer search would stop as well instead of going on from 16386.
    EXPECT_EQ(window.output(), kStarted + powersOfTwo(2, at - 1) + kStarted +
                                   powersOfTwo(2, at - 1) + abortedLine(at) +
                                   powersOfTwo(at, 100'000) + kFinished);
    EXPECT_EQ(window.Tag(Control::Command6), "1");
    // A screen reader hears how each search ended, with its own hits: the
    // powers of two below 16386 and below 100000.
    ASSERT_EQ(at, 16386);
    // The nested search ends first and is announced first. It found 2^1 to 2^14 = 16384; the outer
    // one found 2^1 to 2^16 = 65536, and its 16 do not include the nested 14.
    EXPECT_EQ(window.announced, (std::vector<std::string>{"Suche abgebrochen bei 16386, 14 Treffer",
                                                          "Suche beendet, 16 Treffer"}));
}

TEST(RangeSearch, NestingStopsAtItsBound) {
    ScriptedWindow window;
    int deepest = 0;
    // Every pump asks for one more search inside the running one, so the depth grows by one per
    // pump until a click is refused. The 40 must not be less than the bound, or the bound would
    // not be reached.
    for (long pump = 1; pump <= 40; ++pump) {
        window.during(pump, [&] {
            // Read before the click, so it counts the search whose pump this is but not the one
            // about to be asked for.
            deepest = std::max(deepest, window.commands.searchDepth());
            window.click(Control::Command3);
        });
    }
    window.click(Control::Command3);
    EXPECT_EQ(deepest, Commands::kMaxSearchDepth);
    EXPECT_EQ(countOf(window.output(), "Suche gestartet"),
              static_cast<std::size_t>(Commands::kMaxSearchDepth));
    EXPECT_EQ(countOf(window.output(), "Suche beendet"),
              static_cast<std::size_t>(Commands::kMaxSearchDepth));
    // One line for 64 per search shows that the refused click did not cut any of the running ones
    // short.
    EXPECT_EQ(countOf(window.output(), hitLine(64)),
              static_cast<std::size_t>(Commands::kMaxSearchDepth));
    EXPECT_EQ(window.commands.searchDepth(), 0);
}

TEST(RangeSearch, ExitEndsEveryRunningSearchAtOnce) {
    ScriptedWindow window;
    window.scrollTo(5);
    window.during(2, [&] { window.click(Control::Command3); });
    // Pumps 1 and 2 belong to the outer search, 3 and 4 to the nested one, so both stand at 16386
    // when the program ends.
    window.during(4, [&] {
        window.click(Control::Command7);
        window.click(Control::Command1); // already pending: never handled
    });
    window.click(Control::Command3);
    EXPECT_TRUE(window.ending());
    // Both searches return without pumping again, and neither writes a closing line or announces a
    // result.
    EXPECT_EQ(window.pumps(), 4);
    const std::string firstBlock = powersOfTwo(2, numberAtPump(2) - 1);
    EXPECT_EQ(window.output(), kStarted + firstBlock + kStarted + firstBlock);
    EXPECT_TRUE(window.announced.empty());
}

} // namespace
} // namespace quandrelle::testing
