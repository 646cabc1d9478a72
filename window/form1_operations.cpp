// The window operations the commands work through, on the Qt controls.

#include "form1.hpp"

#include "output_area.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace quandrelle {

namespace {

// A search pumps once per number, and a number costs a few nanoseconds; asking
// the toolkit each time would cost far more than the arithmetic. Nothing can
// be pending sooner than the user or a timer can act, so the pump looks at the
// clock only every so many calls and asks the toolkit once a millisecond.
constexpr unsigned kCallsPerClockCheck = 64;
constexpr std::chrono::microseconds kPumpInterval{1000};
// Hit lines reach the output area about once a display frame: each batch
// costs a layout and a repaint, and more often than the screen can show them
// would only slow the search. A batch is also kept small enough to go in
// within a few milliseconds (about 4 µs a line), so that the window never
// waits long for it.
constexpr std::chrono::milliseconds kOutputInterval{15};
constexpr std::size_t kLargestBatch = std::size_t{48} * 1024;

} // namespace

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
        return ui_.txtAusgabe->text() + pendingOutput_;
    }
    const QLineEdit* edit = lineEdit(box);
    return edit != nullptr ? edit->text().toStdString() : std::string();
}

void Form1::SetText(Control box, std::string_view text) {
    if (box == Control::txtAusgabe) {
        pendingOutput_.clear();
        ui_.txtAusgabe->setText(text);
        return;
    }
    if (QLineEdit* edit = lineEdit(box)) {
        edit->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

void Form1::AppendOutput(std::string_view text) {
    // Collected here and shown at the next pump or when the handler ends: the
    // text that results is the same, and each batch is laid out only once.
    pendingOutput_ += text;
}

void Form1::flushOutput() {
    if (!pendingOutput_.empty() && !ending_) {
        ui_.txtAusgabe->append(pendingOutput_);
    }
    pendingOutput_.clear();
}

std::string Form1::Tag(Control button) const {
    return button == Control::Command6 ? ui_.Command6->property("Tag").toString().toStdString()
                                       : std::string();
}

void Form1::SetTag(Control button, std::string_view text) {
    if (button == Control::Command6) {
        ui_.Command6->setProperty(
            "Tag", QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

int Form1::Value() const {
    return 8 - ui_.VScroll1->value();
}

bool Form1::pump() {
    skipPumps(kCallsPerClockCheck - 1);
    const auto now = std::chrono::steady_clock::now();
    const bool batchFull = pendingOutput_.size() >= kLargestBatch;
    if (now - lastPump_ < kPumpInterval && !batchFull) {
        return false;
    }
    if (now - lastOutput_ >= kOutputInterval || batchFull) {
        flushOutput();
        lastOutput_ = now;
    }
    QApplication::processEvents(QEventLoop::AllEvents);
    lastPump_ = std::chrono::steady_clock::now();
    return true;
}

void Form1::EndProgram() {
    if (ending_) {
        return;
    }
    ending_ = true;
    pendingOutput_.clear();
    hide();
    QApplication::exit(0);
}

} // namespace quandrelle
