// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program does when started from a terminal, before any window:
// --version and --help print and end it, --report and --search run without
// a display; without a display the program says in one line that it needs a
// graphical session. Qt's own options are left to Qt.

#include <string>
#include <variant>

namespace quandrelle {

// The exit status when the program ends here; or, when its window opens,
// the display it is to open on, as the user named it ("DISPLAY=:0",
// "-display :1"), for the line that says it cannot be reached.
std::variant<int, std::string> answerCommandLine(int argc, char* argv[]);

} // namespace quandrelle
