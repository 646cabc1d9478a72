// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The base of the window's Qt Test classes: each test function works on a
// new window, shown and active, that shows the test each piece of output.

#include "commands/controls.hpp"
#include "window/application.hpp"
#include "window/form1.hpp"

#include "tests/support/window_input.hpp"

#include <QApplication>
#include <QObject>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace quandrelle::testing {

class WindowTestCase : public QObject {
    Q_OBJECT

protected:
    [[nodiscard]] ObservedForm& window() const { return *window_; }
    [[nodiscard]] const Form1Controls& ui() const { return window_->controls(); }
    [[nodiscard]] std::string output() const { return window_->Text(Control::txtAusgabe); }

    // Runs `action` the way input from the user arrives: through the event
    // queue, at the window's next look for events. Called from onAppend, it
    // acts in the middle of a search at a known point of its output.
    void queueUserAction(std::function<void()> action) const {
        QMetaObject::invokeMethod(window_.get(), std::move(action), Qt::QueuedConnection);
    }

private Q_SLOTS:
    void init() {
        window_ = std::make_unique<ObservedForm>();
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void cleanup() { window_.reset(); }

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
