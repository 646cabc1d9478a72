// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.hpp"

namespace quandrelle {

void Commands::Handle(const Event& event) {
    if (window_.Ending()) {
        return;
    }
    switch (event.kind) {
    case EventKind::Click:
        switch (event.control) {
        case Control::Command1:
            ReportSingleNumber();
            break;
        case Control::Command2:
            ClearOutput();
            break;
        case Control::Command3:
            Search();
            break;
        case Control::Command4:
            StepK1(event.index);
            break;
        case Control::Command5:
            StepK2(event.index);
            break;
        case Control::Command6:
            RequestAbort();
            break;
        case Control::Command7:
            EndProgram();
            break;
        default:
            break;
        }
        break;
    case EventKind::MouseMove:
        ShowHelp(event.control);
        break;
    case EventKind::Change:
        if (event.control == Control::VScroll1) {
            ChangeLimit();
        }
        break;
    }
}

} // namespace quandrelle
