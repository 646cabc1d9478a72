// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_window.hpp"

#include "commands/controls.hpp"
#include "tests/support/brute_force.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quandrelle::testing {
namespace {

// Clicks Command1 on a scripted window and compares the appended text with a report worked out
// independently of the program. Two tests spell the expected output out; the other two build it
// with expectedReport, where withSign puts a blank in the place of a missing minus sign. Output
// accumulates over the clicks on one window, so a test that clicks twice expects both reports in
// order.
std::string withSign(std::int64_t x) {
    std::string text = x < 0 ? "" : " ";
    text += std::to_string(x);
    return text;
}

// The report for n, built from a brute-force σ and plain repeated division.
std::string expectedReport(std::int64_t n) {
    std::int64_t sigma = 0;
    for (std::int64_t d = 1; d * d <= n; ++d) {
        if (n % d == 0) {
            // Each d up to the root brings its partner n / d along; the root of a square is its
            // own partner and counts once, as 10 does for 100.
            sigma += d + (d * d == n ? 0 : n / d);
        }
    }
    // σ includes n itself, so S(n) is sigma - n: for 44 that is 84 - 44 = 40, and the difference
    // is 84 - 88 = -4.
    return "\r\n n =" + withSign(n) + "\r\n Primzahlpotenzen" + primePowerList(n) +
           "\r\n S(n)= " + withSign(sigma - n) +
           "\r\n Differenz S(n)-n:  " + withSign(sigma - 2 * n) + "\r\n\r\n";
}

TEST(SingleNumberReport, ReportFor44) {
    ScriptedWindow window;
    window.click(Control::Command1);
    EXPECT_EQ(window.output(), "\r\n n = 44\r\n Primzahlpotenzen 2 ' 2 ,  11 ' 1 , \r\n"
                               " S(n)=  40\r\n Differenz S(n)-n:  -4\r\n\r\n");
    EXPECT_EQ(window.Text(Control::Text1), "44");
    // A screen reader hears the result, as shown.
    EXPECT_EQ(window.announced, std::vector<std::string>{"S(n)=  40, Differenz S(n)-n:  -4"});
}

TEST(SingleNumberReport, EdgeValuesOfTheReport) {
    ScriptedWindow window;
    window.type(Control::Text1, "");
    window.click(Control::Command1);
    window.type(Control::Text1, "28");
    window.click(Control::Command1);
    window.type(Control::Text1, "97");
    window.click(Control::Command1);
    EXPECT_EQ(window.output(),
              "\r\n n = 1\r\n Primzahlpotenzen\r\n S(n)=  0\r\n Differenz S(n)-n:  -1\r\n\r\n"
              "\r\n n = 28\r\n Primzahlpotenzen 2 ' 2 ,  7 ' 1 , \r\n S(n)=  28\r\n"
              " Differenz S(n)-n:   0\r\n\r\n"
              "\r\n n = 97\r\n Primzahlpotenzen 97 ' 1 , \r\n S(n)=  1\r\n"
              " Differenz S(n)-n:  -96\r\n\r\n");
}

struct Typed {
    const char* text;
    std::int64_t n;        // the number reported
    const char* textAfter; // Text1 after the click
};

TEST(SingleNumberReport, NormalisesWhatWasTyped) {
    // Halves round to the even neighbour, 12.5 to 12 but 13.5 to 14. Text1 is rewritten, with a
    // sign blank, only when the value had to be moved into 1 to 1000000000: 0.5 rounds to 0 and so
    // becomes 1.
    const Typed cases[] = {
        {"", 1, " 1"},
        {"Zahl", 1, " 1"},
        {"12.5", 12, "12.5"},
        {"13.5", 14, "13.5"},
        {"1.5", 2, "1.5"},
        {"2.5", 2, "2.5"},
        {"0.5", 1, " 1"},
        {"12,5", 12, "12,5"},
        {"100.000", 100, "100.000"},
        {"100.000.000", 100, "100.000.0"},
        {"1 000", 1000, "1 000"},
        {"1234567890", 123456789, "123456789"},
        {"-5", 1, " 1"},
        {"-2e9", 1, " 1"},
        {"-3e9", 1, " 1"},
        {"1.5e9", 1000000000, " 1000000000"},
        {"9e9", 1000000000, " 1000000000"},
        {"1e999", 1000000000, " 1000000000"},
        {"999999937", 999999937, "999999937"},
        {"1€€€€€€€€€", 1, "1€€€€€€€€"}, // cut after nine characters, not bytes
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        window.type(Control::Text1, c.text);
        window.click(Control::Command1);
        EXPECT_EQ(window.output(), expectedReport(c.n)) << c.text;
        EXPECT_EQ(window.Text(Control::Text1), c.textAfter) << c.text;
    }
}

// The clamped text, a blank and ten digits, is eleven characters long. The second click keeps nine
// of them, the blank and eight digits, and so reports 10000000.
TEST(SingleNumberReport, SecondClickOnAClampedNumberCutsItsSignBlankedText) {
    ScriptedWindow window;
    window.type(Control::Text1, "1.5e9");
    window.click(Control::Command1);
    window.click(Control::Command1);
    EXPECT_EQ(window.Text(Control::Text1), " 10000000");
    EXPECT_EQ(window.output(), expectedReport(1000000000) + expectedReport(10000000));
}

} // namespace
} // namespace quandrelle::testing
