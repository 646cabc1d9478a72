// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_test_case.hpp"

#include "commands/controls.hpp"
#include "window/application.hpp"
#include "window/output_area.hpp"

#include <QApplication>
#include <QTest>

#include <utility>

namespace quandrelle::testing {

// Builds a new window before each test function and destroys it afterwards, so the helpers that
// use window_ work only in between.
std::string WindowTestCase::output() const {
    return window_->Text(Control::txtAusgabe);
}

bool WindowTestCase::outputShown() const {
    return QTest::qWaitFor([this] { return ui().txtAusgabe->isUpToDate(); });
}

void WindowTestCase::queueUserAction(std::function<void()> action) const {
    // The window is the receiver, so an action still queued when the window is destroyed is
    // dropped.
    QMetaObject::invokeMethod(window_.get(), std::move(action), Qt::QueuedConnection);
}

void WindowTestCase::init() {
    window_ = std::make_unique<ObservedForm>();
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void WindowTestCase::cleanup() {
    window_.reset();
}

int runWindowTest(int argc, char* argv[], const std::function<QObject*()>& makeTest) {
    // QApplication picks its platform while it is constructed, so the variable must be set before
    // that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    prepareApplication();
    // Declared after the application, so the test object is destroyed first.
    const std::unique_ptr<QObject> test(makeTest());
    return QTest::qExec(test.get(), argc, argv);
}

} // namespace quandrelle::testing
