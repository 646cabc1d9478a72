// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line/report_and_search.hpp"

#include "arithmetic/output_texts.hpp"
#include "tests/commands/scripted_window.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>

namespace quandrelle {
namespace {

using testing::ScriptedWindow;

const std::atomic<int> never{0};

// What a function wrote to its output, and the status it returned.
template <typename Write> std::pair<std::string, int> written(Write write) {
    std::FILE* file = std::tmpfile();
    LineOutput out(fileno(file), never);
    const int status = write(out);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    std::fclose(file);
    return {text, status};
}

std::string withLineFeeds(std::string text) {
    std::erase(text, '\r');
    return text;
}

// In the window's range the command line writes the window's report, line
// for line: trial division there, Pollard's rho here.
TEST(CommandLine, ReportIsTheWindowsInItsRange) {
    // The number box takes nine digits.
    std::vector<std::uint64_t> numbers = {1, 2, 44, 8128, 735'134'400, 999'999'937, 999'999'999};
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        numbers.push_back(std::uniform_int_distribution<std::uint64_t>(1, 999'999'999)(random));
    }
    for (const std::uint64_t n : numbers) {
        ScriptedWindow window;
        window.type(Control::Text1, std::to_string(n));
        window.click(Control::Command1);
        const auto [text, status] =
            written([&](LineOutput& out) { return reportToOutput(n, out); });
        ASSERT_EQ(status, 0);
        ASSERT_EQ(text, withLineFeeds(window.output())) << n;
        ASSERT_EQ(reportText(n).summary, window.announced.at(0)) << n;
    }
}

struct Search {
    const char* k1;
    const char* k2;
    int limitExponent;
};

// Up to 10^7 the command line lists what the window lists.
TEST(CommandLine, SearchIsTheWindowsInItsRange) {
    const Search searches[] = {{"1", "0", 7},  {"0", "1", 6},  {"2", "0", 7},
                               {"1", "-1", 7}, {"1", "12", 5}, {"0", "0", 3}};
    for (const Search& s : searches) {
        ScriptedWindow window;
        window.type(Control::txtK1, s.k1);
        window.type(Control::txtK2, s.k2);
        window.scrollTo(s.limitExponent);
        window.click(Control::Command3);
        SearchRequest request;
        request.k1 = std::stoll(s.k1);
        request.k2 = std::stoll(s.k2);
        request.to = 1;
        for (int k = 0; k < s.limitExponent; ++k) {
            request.to *= 10;
        }
        const auto [text, status] = written(
            [&](LineOutput& out) { return searchToOutput(request, out, nullptr, never, 2); });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text, withLineFeeds(window.output())) << s.k1 << " " << s.k2;
    }
}

// Stopped before the first number, the search says where it stopped, and
// ends with the status the signal asks for (Ctrl+C, SIGTERM, SIGHUP).
TEST(CommandLine, StoppedSearchEndsWithTheAbortLine) {
    for (const int signalled : {130, 143, 129}) {
        const std::atomic<int> stop{signalled};
        const SearchRequest request{0, 1, 1000, 2000};
        const auto [text, status] = written(
            [&](LineOutput& out) { return searchToOutput(request, out, nullptr, stop, 2); });
        EXPECT_EQ(status, signalled);
        EXPECT_EQ(text, "\nSuche gestartet\n\nSuche abgebrochen bei 1000\n");
    }
}

// k1·n + k2 beyond 64 bits for some n of the range: exact all the same.
TEST(CommandLine, ConditionsAtTheEndsOfSixtyFourBits) {
    struct Case {
        SearchRequest request;
        std::string hits;
    };
    const Case cases[] = {
        // σ(n) = n + 1 + 2^63 − 2 … no number near 10^5 has it.
        {{0, INT64_MAX, 2, 100'000}, ""},
        {{INT64_MAX, 0, 2, 100'000}, ""},
        {{0, INT64_MIN, 2, 100'000}, ""},
        // The primes below 30 when k2 is 1, whatever the range's start.
        {{0, 1, 1, 30},
         " 2  Primfaktoren: 2 ' 1 , \n 3  Primfaktoren: 3 ' 1 , \n 5  Primfaktoren: 5 ' 1 , \n"
         " 7  Primfaktoren: 7 ' 1 , \n 11  Primfaktoren: 11 ' 1 , \n"
         " 13  Primfaktoren: 13 ' 1 , \n 17  Primfaktoren: 17 ' 1 , \n"
         " 19  Primfaktoren: 19 ' 1 , \n 23  Primfaktoren: 23 ' 1 , \n"
         " 29  Primfaktoren: 29 ' 1 , \n"},
        // S(1) = 0: 1 meets S(n) = 0·n + 0, from 1 on.
        {{0, 0, 1, 1}, " 1  Primfaktoren:\n"},
        // A range without a number: from 2 (the default) to 1.
        {{0, 0, 2, 1}, ""},
        // The largest prime below 10^14, and the two below the largest limit.
        {{0, 1, 99'999'999'999'972, 100'000'000'000'000},
         " 99999999999973  Primfaktoren: 99999999999973 ' 1 , \n"},
        {{0, 1, 9'999'999'999'999'900, 10'000'000'000'000'000},
         " 9999999999999917  Primfaktoren: 9999999999999917 ' 1 , \n"
         " 9999999999999937  Primfaktoren: 9999999999999937 ' 1 , \n"},
    };
    for (const Case& c : cases) {
        const auto [text, status] = written(
            [&](LineOutput& out) { return searchToOutput(c.request, out, nullptr, never, 2); });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text, "\nSuche gestartet\n" + c.hits + "\nSuche beendet\n")
            << c.request.k1 << " " << c.request.k2;
    }
}

} // namespace
} // namespace quandrelle
