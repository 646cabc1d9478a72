// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.hpp"

#include "arithmetic/number_text.hpp"
#include "commands/controls.hpp"
#include "commands/window_operations.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace quandrelle {

// Handlers that keep no numbers of their own: k1 and k2 live in their text boxes, are parsed from
// there on each click, changed by one and written back. Index 0 counts up, index 1 down; other
// values change nothing.
void Commands::stepK1(std::int16_t index) {
    // k1 stays a whole number ≥ 0: the buttons are its only writers.
    const double k1 = ParseLeadingNumber(window_.Text(Control::txtK1));
    if (index == 0) {
        window_.SetText(Control::txtK1, FormatSigned(k1 + 1));
    } else if (index == 1 && k1 > 0) {
        window_.SetText(Control::txtK1, FormatSigned(k1 - 1));
    }
}

void Commands::stepK2(std::int16_t index) {
    const double k2 = ParseLeadingNumber(window_.Text(Control::txtK2));
    if (index == 0) {
        window_.SetText(Control::txtK2, FormatSigned(k2 + 1));
    } else if (index == 1) {
        // Unlike k1, k2 has no floor: a step down from 0 gives -1.
        window_.SetText(Control::txtK2, FormatSigned(k2 - 1));
    }
}

void Commands::changeLimit() {
    // The scroll position is the exponent: position 3 gives a limit of 1000.
    window_.SetText(Control::txtGrenze, FormatPlain(std::pow(10.0, window_.Value())));
}

void Commands::clearOutput() {
    window_.SetText(Control::txtAusgabe, "");
}

void Commands::exitProgram() {
    window_.EndProgram();
}

} // namespace quandrelle
