// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_window.hpp"

#include <gtest/gtest.h>

namespace quandrelle::testing {

// Turns user actions into events for the commands and keeps the texts, the abort flag and the pump
// count in memory. click, hover and a scrollTo that changes the value run their handler before
// they return, while actions given to during wait until PumpEvents reaches their number. Writing
// or pumping after the program's end fails the test.
ScriptedWindow::ScriptedWindow()
    : texts_{{Control::Text1, "44"},      {Control::txtAusgabe, ""}, {Control::txtHilfe, ""},
             {Control::txtGrenze, "100"}, {Control::txtK1, "1"},     {Control::txtK2, "-1"}} {}

void ScriptedWindow::click(Control control, std::int16_t index) {
    commands.handle({EventKind::Click, control, index});
}

void ScriptedWindow::hover(Control control) {
    commands.handle({EventKind::MouseMove, control, 0});
}

void ScriptedWindow::scrollTo(int value) {
    if (value != value_) {
        // Stored before the event is raised, so that a handler asking for Value() gets the new
        // position.
        value_ = value;
        commands.handle({EventKind::Change, Control::VScroll1, 0});
    }
}

void ScriptedWindow::during(long pump, std::function<void()> action) {
    scheduled_[pump].push_back(std::move(action));
}

void ScriptedWindow::SetText(Control box, std::string_view text) {
    // operator[] would quietly add an unknown control, so a box that the constructor does not list
    // is reported here.
    EXPECT_TRUE(texts_.contains(box)) << "not a text box";
    EXPECT_FALSE(ending_) << "written after the end of the program";
    texts_[box] = std::string(text);
}

void ScriptedWindow::AppendOutput(std::string_view text) {
    EXPECT_FALSE(ending_) << "output after the end of the program";
    texts_[Control::txtAusgabe] += text;
}

std::string ScriptedWindow::Tag(Control button) const {
    EXPECT_EQ(button, Control::Command6);
    return abortFlag_;
}

void ScriptedWindow::SetTag(Control button, std::string_view text) {
    EXPECT_EQ(button, Control::Command6);
    abortFlag_ = std::string(text);
}

bool ScriptedWindow::PumpEvents() {
    EXPECT_FALSE(ending_) << "pumped after the end of the program";
    const auto due = scheduled_.find(++pumps_);
    if (due != scheduled_.end()) {
        // An action may start a search that calls PumpEvents again, so the entry leaves the map
        // before any action runs.
        const auto actions = std::move(due->second);
        scheduled_.erase(due);
        for (const auto& action : actions) {
            action();
        }
    }
    return true;
}

} // namespace quandrelle::testing
