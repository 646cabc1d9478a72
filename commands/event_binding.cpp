// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.hpp"
#include "commands/controls.hpp"
#include "commands/window_operations.hpp"

namespace quandrelle {

// Routes one window event to its handler, by kind first and, for clicks, then by control. Mouse
// moves and keyboard focus share the help path, and clicks on controls without a case do nothing.
void Commands::handle(const Event& event) {
    // Checked before the kind, so not even a help text is written once the program is ending.
    if (window_.ending()) {
        return;
    }
    switch (event.kind) {
    case EventKind::Click:
        switch (event.control) {
        case Control::Command1:
            reportSingleNumber();
            break;
        case Control::Command2:
            clearOutput();
            break;
        case Control::Command3:
            search();
            break;
        case Control::Command4:
            // One case serves both buttons of the pair; the index tells "+" from "-".
            stepK1(event.index);
            break;
        case Control::Command5:
            stepK2(event.index);
            break;
        case Control::Command6:
            requestAbort();
            break;
        case Control::Command7:
            exitProgram();
            break;
        default:
            break;
        }
        break;
    case EventKind::MouseMove:
    case EventKind::Focus:
        showHelp(event.control);
        break;
    case EventKind::Change:
        // Changes in other controls need no handler: search() reads txtK1 and txtK2 itself.
        if (event.control == Control::VScroll1) {
            changeLimit();
        }
        break;
    }
}

} // namespace quandrelle
