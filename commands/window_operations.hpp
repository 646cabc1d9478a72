// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands need from the window: the properties they read and write,
// the event pump and the end of the program. The commands see nothing else of
// the toolkit, so they run against a scripted window in the tests as they do
// against the real one.

#include "controls.hpp"

#include <string>
#include <string_view>

namespace quandrelle {

class WindowOperations {
public:
    WindowOperations() = default;
    WindowOperations(const WindowOperations&) = delete;
    WindowOperations& operator=(const WindowOperations&) = delete;
    WindowOperations(WindowOperations&&) = delete;
    WindowOperations& operator=(WindowOperations&&) = delete;
    virtual ~WindowOperations() = default;

    // The whole text of a text box (UTF-8), including what the user typed.
    [[nodiscard]] virtual std::string Text(Control box) const = 0;
    // Replaces the whole text; locked boxes accept it too.
    virtual void SetText(Control box, std::string_view text) = 0;
    // Adds text at the end of txtAusgabe. The result is the old text followed
    // by `text`, without rewriting what was there.
    virtual void AppendOutput(std::string_view text) = 0;

    // Tells a screen reader, without moving the focus, how a report, a search
    // or an abort ended: a short summary for it to speak. The output shows
    // the same; the focus usually stands on the button that was clicked.
    virtual void Announce(std::string_view summary) = 0;

    // The free text property of a button.
    [[nodiscard]] virtual std::string Tag(Control button) const = 0;
    virtual void SetTag(Control button, std::string_view text) = 0;

    // The position of the scroll bar VScroll1.
    [[nodiscard]] virtual int Value() const = 0;

    // Runs the handlers of the events pending now, each to its end, then
    // returns. A window may put off looking for events for a short while,
    // so that a search that pumps often does not spend its time looking;
    // events that arrive meanwhile wait for the next look. Returns false only
    // when it did not look, so that no handler can have run since the last
    // call; after a true, anything a handler or the user can change may have
    // changed.
    virtual bool PumpEvents() = 0;

    // Ends the program: no further handler runs and no further output is
    // written. A handler that called PumpEvents must return as soon as
    // ending() is true, so that the program can leave from any nesting depth.
    virtual void EndProgram() = 0;
    [[nodiscard]] virtual bool ending() const = 0;
};

} // namespace quandrelle
