// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/controls.hpp"
#include "scripted_window.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quandrelle::testing {
namespace {

// Checks the controls around a search: the coefficient buttons, the scroll bar, clearing and
// leaving. A table row holds the text typed into a box, the index sent with the click, where 0
// adds one and 1 takes one away, and the text expected afterwards. Each row gets a fresh window,
// so no row depends on another.
struct Step {
    const char* before;
    std::int16_t index;
    const char* after;
};

TEST(CoefficientButtons, K1StaysAWholeNumberNotBelowZero) {
    const Step steps[] = {
        {"1", 0, " 2"}, {"1", 1, " 0"}, {" 0", 1, " 0"}, {" 7", 1, " 6"}, {" 0", 0, " 1"},
    };
    for (const auto& s : steps) {
        ScriptedWindow window;
        window.type(Control::txtK1, s.before);
        window.click(Control::Command4, s.index);
        EXPECT_EQ(window.Text(Control::txtK1), s.after) << s.before << " index " << s.index;
    }
}

TEST(CoefficientButtons, K2StepsWithoutBound) {
    // Only the leading number counts: "-1,5" is read as -1 and "Text" as 0, while 0.5 keeps its
    // fraction. At -1e308 a step of 1 is lost in a double, so only the spelling changes.
    const Step steps[] = {
        {"-1", 0, " 0"},   {"-1", 1, "-2"},         {"Text", 0, " 1"}, {"0.5", 0, " 1.5"},
        {"-1,5", 1, "-2"}, {"-1e308", 1, "-1E308"}, {" 0", 1, "-1"},
    };
    for (const auto& s : steps) {
        ScriptedWindow window;
        window.type(Control::txtK2, s.before);
        window.click(Control::Command5, s.index);
        EXPECT_EQ(window.Text(Control::txtK2), s.after) << s.before << " index " << s.index;
    }
    ScriptedWindow window;
    for (int i = 0; i < 50; ++i) {
        window.click(Control::Command5, 1);
    }
    // Each click starts from the text the last one wrote: -1 - 50 = -51.
    EXPECT_EQ(window.Text(Control::txtK2), "-51");
}

TEST(ScrollBar, SetsTheLimitToAPowerOfTen) {
    ScriptedWindow window;
    window.scrollTo(1); // already at the bottom end: nothing changes
    EXPECT_EQ(window.Text(Control::txtGrenze), "100");
    const char* const upwards[] = {"100", "1000", "10000", "100000", "1000000", "10000000"};
    for (int value = 2; value <= 7; ++value) {
        window.scrollTo(value);
        EXPECT_EQ(window.Text(Control::txtGrenze), upwards[value - 2]);
    }
    // The way back down ends at 10, although the window began at the same position with 100: only
    // a Change writes the limit.
    for (int value = 6; value >= 1; --value) {
        window.scrollTo(value);
    }
    EXPECT_EQ(window.Text(Control::txtGrenze), "10");
}

TEST(ClearButton, EmptiesTheOutput) {
    ScriptedWindow window;
    window.click(Control::Command1);
    window.click(Control::Command2);
    EXPECT_EQ(window.output(), "");
    window.click(Control::Command1);
    EXPECT_EQ(window.output().substr(0, 9), "\r\n n = 44");
}

TEST(ExitButton, EndsTheProgramAndNothingRunsAfterwards) {
    ScriptedWindow window;
    window.click(Control::Command7);
    EXPECT_TRUE(window.ending());
    // Events after the end must be dropped. A handler that still wrote would also fail the
    // window's own checks.
    window.click(Control::Command1);
    window.hover(Control::Command1);
    EXPECT_EQ(window.output(), "");
    EXPECT_EQ(window.Text(Control::txtHilfe), "");
}

} // namespace
} // namespace quandrelle::testing
