// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real input on the real window for the window tests, the event storm and
// the benchmark: the scroll bar's arrows where a person clicks them, the
// clicks that set up a listing of the primes, and a window that shows each
// piece of output to the test as it is appended.

#include "commands/controls.hpp"
#include "window/form1.hpp"

#include <QPoint>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <string_view>
#include <utility>

namespace quandrelle::testing {

inline void clickUpArrow(QScrollBar* bar) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 3));
}

inline void clickDownArrow(QScrollBar* bar) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
}

// From the start, up to the largest limit, 10,000,000.
inline void raiseLimitToTheTop(QScrollBar* bar) {
    for (int step = kSmallestLimitExponent; step < kLargestLimitExponent; ++step) {
        clickUpArrow(bar);
    }
}

// The real window; `onAppend` sees each piece of text the commands append,
// right after it was appended.
class ObservedForm : public Form1 {
public:
    explicit ObservedForm(Clock clock = systemClock()) : Form1(std::move(clock)) {}

    std::function<void(std::string_view)> onAppend;

    void AppendOutput(std::string_view text) override {
        Form1::AppendOutput(text);
        if (onAppend) {
            onAppend(text);
        }
    }
};

// A clock that moves on by the pump's interval each time it is read: the
// window then looks for events at every pump, so that a run with the same
// input takes the same path every time, whatever else the machine does.
inline Clock steppingClock() {
    return [now = TimePoint{}]() mutable { return now += kPumpInterval; };
}

// Sets the window up for listing the primes (k1 = 0, k2 = 1) up to
// 10^limitExponent, with the buttons a person would click.
inline void setUpPrimeListing(const Form1Controls& ui, int limitExponent) {
    for (int step = kSmallestLimitExponent; step < limitExponent; ++step) {
        clickUpArrow(ui.VScroll1);
    }
    QTest::mouseClick(ui.Command4[1], Qt::LeftButton);
    QTest::mouseClick(ui.Command5[0], Qt::LeftButton);
    QTest::mouseClick(ui.Command5[0], Qt::LeftButton);
}

} // namespace quandrelle::testing
