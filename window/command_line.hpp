// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program says when started from a terminal, before any window:
// --version and --help print and end it, also without a display; without a
// display it says in one line that it needs a graphical session. Every other
// argument is left to Qt, which ignores what it does not know.

#include <optional>

namespace quandrelle {

// The exit status when the program ends here, or nothing when its window
// opens.
std::optional<int> answerCommandLine(int argc, char* argv[]);

} // namespace quandrelle
