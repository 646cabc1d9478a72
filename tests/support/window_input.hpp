// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real input on the real window for the window tests, the event storm and
// the benchmark: the scroll bar's arrows where a person clicks them, a window
// that shows each piece of output to the test as it is appended, and a fresh
// window for each test case.

#include "commands/controls.hpp"
#include "window/form1.hpp"

#include "window/application.hpp"

#include <QApplication>
#include <QPoint>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    std::function<void(std::string_view)> onAppend;

    void AppendOutput(std::string_view text) override {
        Form1::AppendOutput(text);
        if (onAppend) {
            onAppend(text);
        }
    }
};

// The window a test case works on: new, shown and active for each case.
class WindowUnderTest {
public:
    [[nodiscard]] bool open() {
        window_ = std::make_unique<ObservedForm>();
        window_->show();
        window_->activateWindow();
        return QTest::qWaitForWindowActive(window_.get());
    }
    void close() { window_.reset(); }

    [[nodiscard]] ObservedForm& window() const { return *window_; }
    [[nodiscard]] const Form1Controls& ui() const { return window_->controls(); }
    [[nodiscard]] std::string output() const { return window_->Text(Control::txtAusgabe); }

    // Runs `action` the way input from the user arrives: through the event
    // queue, at the window's next look for events. Called from onAppend, it
    // acts in the middle of a search at a known point of its output.
    void queueUserAction(std::function<void()> action) const {
        QMetaObject::invokeMethod(window_.get(), std::move(action), Qt::QueuedConnection);
    }

private:
    std::unique_ptr<ObservedForm> window_;
};

} // namespace quandrelle::testing

// main() for a window test: the application as the program prepares it.
#define QUANDRELLE_WINDOW_TEST_MAIN(TestClass)                                                     \
    int main(int argc, char* argv[]) {                                                             \
        QApplication application(argc, argv);                                                      \
        quandrelle::prepareApplication();                                                          \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
