// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader learns of the window: the window as a frame named by
// its caption; every control under a German name, with its help text as
// description; the limit's scroll bar with the exponent it shows; and of a
// burst of output, its result rather than every step of it.

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace quandrelle {

class Form1;

// Once per application, before the first window.
void prepareAccessibility();

// Names and descriptions for the controls of a new window.
void makeAccessible(Form1& window);

// While it lives, the accessibility events of `widget` and everything in it
// are dropped: the output area inserts text and moves its view in many
// small steps, each of which would cost a screen reader an event and the
// program the answers to its questions.
class QuietForScreenReaders {
public:
    explicit QuietForScreenReaders(const QWidget* widget);
    QuietForScreenReaders(const QuietForScreenReaders&) = delete;
    QuietForScreenReaders& operator=(const QuietForScreenReaders&) = delete;
    QuietForScreenReaders(QuietForScreenReaders&&) = delete;
    QuietForScreenReaders& operator=(QuietForScreenReaders&&) = delete;
    ~QuietForScreenReaders();

private:
    const QWidget* previous_;
};

// Lets a screen reader speak `summary` without moving the focus. On Windows,
// a value change of the window to the summary's text, which Qt's UI
// Automation bridge raises as a notification. With Qt 6.8
// and later, an announcement of the window, which AT-SPI carries as such and
// Orca speaks as it stands. Before, an object of the notification role,
// invisible on the screen, named by the summary and shown anew: Orca speaks
// a notification that is shown, wherever the focus is ("notification" and
// the name). Does nothing while no screen reader listens.
void announce(Form1& window, const QString& summary);

// After a burst of output whose events QuietForScreenReaders dropped: tells a screen
// reader of the text that came at document position `position` (all of it,
// or the last lines of a long burst), where the caret stands and where the
// view stands. Does nothing while no screen reader listens.
void announceNewText(QPlainTextEdit* area, int position, const QString& text);

} // namespace quandrelle
