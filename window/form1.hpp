// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's only window: its controls, the binding of their events to
// the commands, and the window operations the commands work through. How the
// controls look (appearance), what a screen reader learns of them
// (accessibility) and what the keyboard does beyond Qt's own handling
// (keyboard) each have a file of their own.

#include "window/pace.hpp"

#include "commands/commands.hpp"
#include "commands/controls.hpp"
#include "commands/window_operations.hpp"

#include <QHash>
#include <QWidget>

#include <array>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace quandrelle {

class OutputArea;

struct Form1Controls {
    QPushButton* Command1 = nullptr; // light bulb: single-number report
    QPushButton* Command6 = nullptr; // STOP sign: abort; its Tag is the abort flag
    QPushButton* Command3 = nullptr; // binoculars: range search
    QLabel* Label2 = nullptr;
    std::array<QPushButton*, 2> Command4{}; // k1 "+" and "-"
    QLineEdit* txtK1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtK2 = nullptr;
    std::array<QPushButton*, 2> Command5{}; // k2 "+" and "-"
    QLineEdit* Text1 = nullptr;
    QLineEdit* txtGrenze = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QPushButton* Command2 = nullptr; // "x": clear
    QPushButton* Command7 = nullptr; // walking figure: exit
    OutputArea* txtAusgabe = nullptr;
    QLineEdit* txtHilfe = nullptr;
};

class Form1 : public QWidget, public WindowOperations {
    Q_OBJECT
public:
    // `clock` is the window's one source of time; a test may step it.
    explicit Form1(Clock clock = systemClock());

    [[nodiscard]] const Form1Controls& controls() const { return ui_; }
    [[nodiscard]] int searchDepth() const { return commands_.searchDepth(); }

    // Runs the handler bound to a control event, as the wiring does for the
    // events of the controls.
    void dispatch(const Event& event);
    // The limit's scroll bar VScroll1 mirrored: its top end is the largest
    // exponent, while Qt counts from the top. Gives Qt's value for an
    // exponent, and the exponent for Qt's value.
    [[nodiscard]] static int limitBarMirror(const QScrollBar& bar, int value);
    // The control a widget of the window stands for, if it has one.
    [[nodiscard]] const Control* controlOf(const QObject* widget) const;

    [[nodiscard]] std::string Text(Control box) const override;
    void SetText(Control box, std::string_view text) override;
    void AppendOutput(std::string_view text) override;
    void Announce(std::string_view summary) override;
    [[nodiscard]] std::string Tag(Control button) const override;
    void SetTag(Control button, std::string_view text) override;
    [[nodiscard]] int Value() const override;
    void EndProgram() override;
    [[nodiscard]] bool ending() const override { return ending_; }
    bool PumpEvents() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    QPushButton* makeButton(const QString& name, Control control, std::int16_t index = 0);
    QLineEdit* makeTextBox(const QString& name, Control control, const QString& text);
    void track(QWidget* widget, Control control);
    [[nodiscard]] QLineEdit* lineEdit(Control box) const;

    Clock clock_;
    Form1Controls ui_;
    Commands commands_{*this};
    QHash<const QObject*, Control> controlOf_; // the control each watched widget stands for
    bool ending_ = false;
    TimePoint lastLook_{}; // when the pump last asked Qt for events
};

} // namespace quandrelle
