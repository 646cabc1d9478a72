// SPDX-License-Identifier: GPL-3.0-or-later
// The window operations the commands work through, on the Qt controls.

#include "form1.hpp"

#include "accessibility.hpp"

#include "commands/controls.hpp"
#include "output_area.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <string>
#include <string_view>

namespace quandrelle {

// Carries the commands' reads and writes over to the Qt controls and turns UTF-8 into QString and
// back. Text and SetText treat txtAusgabe apart and find the line edits through lineEdit, whose
// null for any other control makes a read empty and a write do nothing. PumpEvents and EndProgram
// meet in ending_: a handler run by the pump can end the program while a command is still on the
// stack.
QLineEdit* Form1::lineEdit(Control box) const {
    switch (box) {
    case Control::Text1:
        return ui_.Text1;
    case Control::txtGrenze:
        return ui_.txtGrenze;
    case Control::txtHilfe:
        return ui_.txtHilfe;
    case Control::txtK1:
        return ui_.txtK1;
    case Control::txtK2:
        return ui_.txtK2;
    default:
        return nullptr;
    }
}

std::string Form1::Text(Control box) const {
    if (box == Control::txtAusgabe) {
        return ui_.txtAusgabe->text();
    }
    const QLineEdit* edit = lineEdit(box);
    return edit != nullptr ? edit->text().toStdString() : std::string();
}

void Form1::SetText(Control box, std::string_view text) {
    if (box == Control::txtAusgabe) {
        ui_.txtAusgabe->setText(text);
        return;
    }
    if (QLineEdit* edit = lineEdit(box)) {
        edit->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

void Form1::AppendOutput(std::string_view text) {
    ui_.txtAusgabe->append(text);
}

void Form1::Announce(std::string_view summary) {
    announce(*this, QString::fromUtf8(summary.data(), static_cast<qsizetype>(summary.size())));
}

std::string Form1::Tag(Control button) const {
    return button == Control::Command6 ? ui_.Command6->property("Tag").toString().toStdString()
                                       : std::string();
}

// Kept as a dynamic property, so Tag reads an empty string until the first write.
void Form1::SetTag(Control button, std::string_view text) {
    if (button == Control::Command6) {
        ui_.Command6->setProperty(
            "Tag", QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

// The mirror is its own inverse, so one function serves both directions: on a bar from 0 to 20, 3
// gives 17 and 17 gives 3.
int Form1::limitBarMirror(const QScrollBar& bar, int value) {
    return bar.minimum() + bar.maximum() - value;
}

int Form1::Value() const {
    return limitBarMirror(*ui_.VScroll1, ui_.VScroll1->value());
}

bool Form1::PumpEvents() {
    // Events that arrive between two looks wait for the next one, at most
    // kPumpInterval later.
    if (clock_() - lastLook_ < kPumpInterval) {
        return false;
    }
    QApplication::processEvents(QEventLoop::AllEvents);
    // The clock is read again so that time spent in handlers does not count towards the interval.
    lastLook_ = clock_();
    return true;
}

void Form1::EndProgram() {
    if (ending_) {
        return;
    }
    // Set before hide(), so that a call arriving meanwhile returns early. exit() only tells the
    // event loop to leave; control still returns to the caller.
    ending_ = true;
    hide();
    QApplication::exit(0);
}

} // namespace quandrelle
