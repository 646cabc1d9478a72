// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's only window: its controls, their designed look, the binding
// of their events to the commands, and the window operations the commands
// work through.

#include "commands/commands.hpp"
#include "commands/controls.hpp"
#include "commands/window_operations.hpp"

#include <QHash>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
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
    Form1();

    [[nodiscard]] const Form1Controls& controls() const { return ui_; }
    [[nodiscard]] int searchDepth() const { return commands_.searchDepth(); }

    [[nodiscard]] std::string Text(Control box) const override;
    void SetText(Control box, std::string_view text) override;
    void AppendOutput(std::string_view text) override;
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
    void applyAppearance();
    void setTabOrder();
    void dispatch(const Event& event);
    QPushButton* makeButton(const QString& name, Control control, std::int16_t index = 0,
                            const QString& accessibleName = {});
    QLineEdit* makeTextBox(const QString& name, Control control, const QString& text,
                           const QString& accessibleName);
    void trackMouse(QWidget* widget, Control control);
    [[nodiscard]] QLineEdit* lineEdit(Control box) const;

    Form1Controls ui_;
    Commands commands_{*this};
    QHash<QObject*, Control> mouseTargets_; // the control each watched widget is
    bool ending_ = false;
    std::chrono::steady_clock::time_point lastLook_{}; // when the pump last asked Qt for events
};

} // namespace quandrelle
