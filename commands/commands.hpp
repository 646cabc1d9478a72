// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's reactions to the window's events. Each handler reads its
// inputs from the controls, calls the arithmetic and writes its results back,
// all through WindowOperations; handle() is the binding of control events to
// handlers.

#include "arithmetic/output_texts.hpp"
#include "controls.hpp"
#include "window_operations.hpp"

#include "arithmetic/divisor_sum.hpp"
#include "arithmetic/divisor_sum_sieve.hpp"
#include "arithmetic/sieve_ahead.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quandrelle {

// The help line's text for the control under the mouse, or nothing for the
// controls that leave the help line alone. The search button's text names
// the current limit.
std::optional<std::string> helpText(Control control, std::string_view limitText);

class Commands {
public:
    // Searches started from inside a running search nest in its event pump;
    // a click on the search button beyond this depth starts nothing. A level
    // costs about 2.7 KiB of stack in the Qt window (measured), so sixteen
    // stay far below any stack limit while allowing more nesting than anyone
    // clicks.
    static constexpr int kMaxSearchDepth = 16;

    // A search asks the window for events before each block of this many
    // numbers, the block its sieve works on: the number about to be tested at
    // its k-th pump is 2 + (k − 1) · kNumbersPerPump.
    static constexpr std::uint32_t kNumbersPerPump = DivisorSumSieve::kBlockSize;

    // `helpers` threads sieve ahead in a search.
    explicit Commands(WindowOperations& window,
                      unsigned helpers = SieveAhead::helpersForThisMachine())
        : window_(window), helpers_(helpers) {}

    // Runs the handler bound to this control event, if there is one. Once the
    // program is ending, nothing runs any more.
    void handle(const Event& event);

    void reportSingleNumber();       // Click of Command1
    void search();                   // Click of Command3
    void requestAbort();             // Click of Command6
    void stepK1(std::int16_t index); // Click of Command4: 0 is "+", 1 is "-"
    void stepK2(std::int16_t index); // Click of Command5: 0 is "+", 1 is "-"
    void changeLimit();              // Change of VScroll1
    void clearOutput();              // Click of Command2
    void exitProgram();              // Click of Command7
    void showHelp(Control control);  // MouseMove over a control, or Focus from the keyboard

    [[nodiscard]] int searchDepth() const { return searchDepth_; }

private:
    WindowOperations& window_;
    unsigned helpers_;
    Factorization fields_; // the last single-number factorisation
    int searchDepth_ = 0;
};

} // namespace quandrelle
