// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.hpp"

#include "accessibility.hpp"
#include "appearance.hpp"
#include "keyboard.hpp"
#include "output_area.hpp"

#include "window/identity.hpp"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <cstddef>
#include <limits>
#include <utility>

namespace quandrelle {

Form1::Form1(Clock clock) : clock_(std::move(clock)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    createControls();
    applyAppearance(*this);
    makeAccessible(*this);
    handleKeyboard(*this);
    ui_.Command1->setFocus();
}

QPushButton* Form1::makeButton(const QString& name, Control control, std::int16_t index) {
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    track(button, control);
    const auto click = [this, control, index] { dispatch({EventKind::Click, control, index}); };
    connect(button, &QPushButton::clicked, this, click);
    return button;
}

QLineEdit* Form1::makeTextBox(const QString& name, Control control, const QString& text) {
    auto* box = new QLineEdit(text, this);
    box->setObjectName(name);
    box->setMaxLength(std::numeric_limits<int>::max());
    track(box, control);
    return box;
}

void Form1::createControls() {
    ui_.Command1 = makeButton(QStringLiteral("Command1"), Control::Command1);
    ui_.Command6 = makeButton(QStringLiteral("Command6"), Control::Command6);
    ui_.Command6->setProperty("Tag", QStringLiteral("1"));
    ui_.Command3 = makeButton(QStringLiteral("Command3"), Control::Command3);
    for (std::int16_t index = 0; index < 2; ++index) {
        const QString member = QString::number(index);
        ui_.Command4.at(static_cast<std::size_t>(index)) =
            makeButton(QStringLiteral("Command4_") + member, Control::Command4, index);
        ui_.Command5.at(static_cast<std::size_t>(index)) =
            makeButton(QStringLiteral("Command5_") + member, Control::Command5, index);
    }
    ui_.Command2 = makeButton(QStringLiteral("Command2"), Control::Command2);
    ui_.Command7 = makeButton(QStringLiteral("Command7"), Control::Command7);

    const auto makeLabel = [this](const QString& name, Control control, const QString& caption) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(name);
        track(label, control);
        return label;
    };
    ui_.Label2 = makeLabel(QStringLiteral("Label2"), Control::Label2, QStringLiteral("S(n)="));
    ui_.Label3 = makeLabel(QStringLiteral("Label3"), Control::Label3, QStringLiteral("+"));
    ui_.Label4 = makeLabel(QStringLiteral("Label4"), Control::Label4, QStringLiteral("n"));

    ui_.Text1 = makeTextBox(QStringLiteral("Text1"), Control::Text1, QStringLiteral("44"));
    ui_.txtGrenze =
        makeTextBox(QStringLiteral("txtGrenze"), Control::txtGrenze, QStringLiteral("100"));
    ui_.txtK1 = makeTextBox(QStringLiteral("txtK1"), Control::txtK1, QStringLiteral("1"));
    ui_.txtK2 = makeTextBox(QStringLiteral("txtK2"), Control::txtK2, QStringLiteral("-1"));
    ui_.txtHilfe = makeTextBox(QStringLiteral("txtHilfe"), Control::txtHilfe, QString());
    ui_.txtGrenze->setReadOnly(true);
    ui_.txtK1->setReadOnly(true);

    ui_.txtAusgabe = new OutputArea(this, clock_);
    ui_.txtAusgabe->setObjectName(QStringLiteral("txtAusgabe"));
    // The mouse moves over the viewport; the keyboard focus goes to the area.
    track(ui_.txtAusgabe->viewport(), Control::txtAusgabe);
    track(ui_.txtAusgabe, Control::txtAusgabe);

    // The bar's top end is the largest exponent and its bottom end the
    // smallest; Qt counts from the top, so Value() mirrors Qt's value and the
    // up arrow raises it. The bar starts at its bottom end.
    ui_.VScroll1 = new QScrollBar(Qt::Vertical, this);
    ui_.VScroll1->setObjectName(QStringLiteral("VScroll1"));
    ui_.VScroll1->setRange(kSmallestLimitExponent, kLargestLimitExponent);
    ui_.VScroll1->setPageStep(1);
    ui_.VScroll1->setValue(limitBarMirror(*ui_.VScroll1, kSmallestLimitExponent));
    track(ui_.VScroll1, Control::VScroll1);
    const auto change = [this] { dispatch({EventKind::Change, Control::VScroll1, 0}); };
    connect(ui_.VScroll1, &QScrollBar::valueChanged, this, change);
}

void Form1::dispatch(const Event& event) {
    // A new handler asks the toolkit at its first pump, so that a click that
    // arrived together with it (an abort clicked while idle) is seen at once.
    lastLook_ = {};
    commands_.handle(event);
}

const Control* Form1::controlOf(const QObject* widget) const {
    const auto found = controlOf_.constFind(widget);
    return found != controlOf_.constEnd() ? &*found : nullptr;
}

void Form1::track(QWidget* widget, Control control) {
    // Every control reports mouse moves and keyboard focus; the help line
    // itself knows which controls have a help text and leaves the line alone
    // for the others.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    controlOf_.insert(widget, control);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (const Control* control = controlOf(watched)) {
            dispatch({EventKind::MouseMove, *control, 0});
        }
    } else if (event->type() == QEvent::FocusIn) {
        // The keyboard brings a control's help as the mouse does; the focus
        // that the window gives its first control, and a click, do not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const Control* control = controlOf(watched);
        if (control != nullptr &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
             reason == Qt::ShortcutFocusReason)) {
            dispatch({EventKind::Focus, *control, 0});
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing ends the program like the exit button, also in the middle of a
    // (nested) search, which then returns at its next step.
    EndProgram();
    event->accept();
}

} // namespace quandrelle
