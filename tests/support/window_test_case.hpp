// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The base of the window's Qt Test classes: each test function works on a
// new window, shown and active, that shows the test each piece of output.
// Compiled once into the window tests' support library.

#include "window/form1.hpp"

#include "tests/support/window_input.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace quandrelle::testing {

class WindowTestCase : public QObject {
    Q_OBJECT

protected:
    [[nodiscard]] ObservedForm& window() const { return *window_; }
    [[nodiscard]] const Form1Controls& ui() const { return window_->controls(); }
    [[nodiscard]] std::string output() const;
    // Waits until the output area shows everything appended; false if it
    // never does.
    [[nodiscard]] bool outputShown() const;

    // Runs `action` the way input from the user arrives: through the event
    // queue, at the window's next look for events. Called from onAppend, it
    // acts in the middle of a search at a known point of its output.
    void queueUserAction(std::function<void()> action) const;

private Q_SLOTS:
    void init();
    void cleanup();

private:
    std::unique_ptr<ObservedForm> window_;
};

// Runs a window test: the application as the program prepares it, on the
// offscreen platform unless another one is asked for.
int runWindowTest(int argc, char* argv[], const std::function<QObject*()>& makeTest);

} // namespace quandrelle::testing

// main() for a window test.
#define QUANDRELLE_WINDOW_TEST_MAIN(TestClass)                                                     \
    int main(int argc, char* argv[]) {                                                             \
        return quandrelle::testing::runWindowTest(argc, argv, [] { return new TestClass; });       \
    }
