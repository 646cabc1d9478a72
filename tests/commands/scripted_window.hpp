// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window for the commands that lives only in memory. Its event pump runs
// the actions scheduled for that pump, so that clicks, typing and scrolling
// arrive in the middle of a search at a known number, deterministically.

#include "commands/commands.hpp"
#include "commands/controls.hpp"
#include "commands/window_operations.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quandrelle::testing {

class ScriptedWindow : public WindowOperations {
public:
    ScriptedWindow(); // the window's initial values

    // What the user does; a click or scroll runs its handler at once.
    void click(Control control, std::int16_t index = 0);
    void hover(Control control);
    void type(Control box, std::string text) { texts_[box] = std::move(text); }
    void scrollTo(int value); // raises Change only when the value changes

    // Runs `action` inside the pump-th call of PumpEvents (counting from 1,
    // nested searches included).
    void during(long pump, std::function<void()> action);

    [[nodiscard]] const std::string& output() const { return texts_.at(Control::txtAusgabe); }
    [[nodiscard]] long pumps() const { return pumps_; }
    // Three helpers on any machine, so that the searches run them also where
    // the tests get one core.
    Commands commands{*this, 3};
    std::vector<std::string> announced; // what a screen reader was told, in order

    [[nodiscard]] std::string Text(Control box) const override { return texts_.at(box); }
    void SetText(Control box, std::string_view text) override;
    void AppendOutput(std::string_view text) override;
    void Announce(std::string_view summary) override { announced.emplace_back(summary); }
    [[nodiscard]] std::string Tag(Control button) const override;
    void SetTag(Control button, std::string_view text) override;
    [[nodiscard]] int Value() const override { return value_; }
    void EndProgram() override { ending_ = true; }
    [[nodiscard]] bool ending() const override { return ending_; }
    bool PumpEvents() override;

private:
    std::map<Control, std::string> texts_;
    std::string abortFlag_ = "1";
    int value_ = kSmallestLimitExponent;
    long pumps_ = 0;
    bool ending_ = false;
    std::map<long, std::vector<std::function<void()>>> scheduled_;
};

} // namespace quandrelle::testing
