// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.hpp"

#include "layout.hpp"
#include "output_area.hpp"
#include "pictures.hpp"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>

namespace quandrelle {

namespace {

const QColor kLightCyan(128, 255, 255);
const QColor kLightYellow(255, 255, 192);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kActiveBorder(180, 180, 180); // the system's active window border
const QColor kButtonFace(240, 240, 240);

// The designed fonts, each followed by its metric-compatible free twin and
// the nearest font every Debian desktop has.
QFont sansSerif(double points, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont courierNew(double points) {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(points);
    return font;
}

// Qt presents a top-level widget that is neither a main window nor a dialog
// as a plain client area; this window is the program's frame. Its accessible
// name is then its caption.
QAccessibleInterface* accessibleWindow(const QString& className, QObject* object) {
    if (className == QLatin1String(Form1::staticMetaObject.className()) && object != nullptr &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

Form1::Form1() {
    // A screen reader should meet the window as a frame named by its caption.
    static const bool accessibleAsFrame = (QAccessible::installFactory(accessibleWindow), true);
    (void)accessibleAsFrame;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Spezielle Quandrelle"));
    setWindowIcon(Pictures::binoculars());
    resize(designedClientSize());
    createControls();
    applyAppearance();
    setTabOrder();
    ui_.Command1->setFocus();
}

QPushButton* Form1::makeButton(const QString& name, Control control, std::int16_t index,
                               const QString& accessibleName) {
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    trackMouse(button, control);
    connect(button, &QPushButton::clicked, this, [this, control, index] {
        dispatch({EventKind::Click, control, index});
    });
    return button;
}

QLineEdit* Form1::makeTextBox(const QString& name, Control control, const QString& text,
                              const QString& accessibleName) {
    auto* box = new QLineEdit(text, this);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setMaxLength(std::numeric_limits<int>::max());
    trackMouse(box, control);
    return box;
}

void Form1::createControls() {
    ui_.Command1 = makeButton(QStringLiteral("Command1"), Control::Command1);
    ui_.Command6 = makeButton(QStringLiteral("Command6"), Control::Command6);
    ui_.Command6->setProperty("Tag", QStringLiteral("1"));
    ui_.Command3 = makeButton(QStringLiteral("Command3"), Control::Command3);
    // A screen reader names the +/- buttons by what they change.
    for (std::int16_t index = 0; index < 2; ++index) {
        const QString member = QString::number(index);
        const QString step =
            index == 0 ? QStringLiteral(" erhöhen") : QStringLiteral(" verringern");
        ui_.Command4.at(static_cast<std::size_t>(index)) =
            makeButton(QStringLiteral("Command4_") + member, Control::Command4, index,
                       QStringLiteral("k1") + step);
        ui_.Command5.at(static_cast<std::size_t>(index)) =
            makeButton(QStringLiteral("Command5_") + member, Control::Command5, index,
                       QStringLiteral("k2") + step);
    }
    ui_.Command2 = makeButton(QStringLiteral("Command2"), Control::Command2);
    ui_.Command7 = makeButton(QStringLiteral("Command7"), Control::Command7);

    const auto makeLabel = [this](const QString& name, Control control, const QString& caption) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(name);
        trackMouse(label, control);
        return label;
    };
    ui_.Label2 = makeLabel(QStringLiteral("Label2"), Control::Label2, QStringLiteral("S(n)="));
    ui_.Label3 = makeLabel(QStringLiteral("Label3"), Control::Label3, QStringLiteral("+"));
    ui_.Label4 = makeLabel(QStringLiteral("Label4"), Control::Label4, QStringLiteral("n"));

    ui_.Text1 = makeTextBox(QStringLiteral("Text1"), Control::Text1, QStringLiteral("44"),
                            QStringLiteral("Zahl n"));
    ui_.txtGrenze = makeTextBox(QStringLiteral("txtGrenze"), Control::txtGrenze,
                                QStringLiteral("100"), QStringLiteral("Suchgrenze"));
    ui_.txtK1 = makeTextBox(QStringLiteral("txtK1"), Control::txtK1, QStringLiteral("1"),
                            QStringLiteral("Koeffizient k1"));
    ui_.txtK2 = makeTextBox(QStringLiteral("txtK2"), Control::txtK2, QStringLiteral("-1"),
                            QStringLiteral("Koeffizient k2"));
    ui_.txtHilfe = makeTextBox(QStringLiteral("txtHilfe"), Control::txtHilfe, QString(),
                               QStringLiteral("Hilfezeile"));
    ui_.txtGrenze->setReadOnly(true);
    ui_.txtK1->setReadOnly(true);

    ui_.txtAusgabe = new OutputArea(this);
    ui_.txtAusgabe->setObjectName(QStringLiteral("txtAusgabe"));
    ui_.txtAusgabe->setAccessibleName(QStringLiteral("Ausgabe"));
    ui_.txtAusgabe->verticalScrollBar()->setAccessibleName(QStringLiteral("Bildlauf der Ausgabe"));
    trackMouse(ui_.txtAusgabe->viewport(), Control::txtAusgabe);

    // The bar's top end is the largest exponent and its bottom end the
    // smallest; Qt counts from the top, so Value() mirrors Qt's value and the
    // up arrow raises it. The bar starts at its bottom end.
    ui_.VScroll1 = new QScrollBar(Qt::Vertical, this);
    ui_.VScroll1->setObjectName(QStringLiteral("VScroll1"));
    ui_.VScroll1->setAccessibleName(QStringLiteral("Exponent der Suchgrenze"));
    ui_.VScroll1->setRange(kSmallestLimitExponent, kLargestLimitExponent);
    ui_.VScroll1->setPageStep(1);
    ui_.VScroll1->setValue(kLargestLimitExponent);
    trackMouse(ui_.VScroll1, Control::VScroll1);
    connect(ui_.VScroll1, &QScrollBar::valueChanged, this, [this] {
        dispatch({EventKind::Change, Control::VScroll1, 0});
    });

    // What a screen reader says of a control: its help text is its
    // description, and for the five command buttons, which show no words,
    // also its name. The search button's text names the limit, so both
    // follow the limit's text.
    const auto describeControls = [this] {
        const std::string limit = ui_.txtGrenze->text().toStdString();
        for (auto target = mouseTargets_.cbegin(); target != mouseTargets_.cend(); ++target) {
            const std::optional<std::string> help = helpText(target.value(), limit);
            if (!help) {
                continue;
            }
            auto* control = static_cast<QWidget*>(target.key());
            if (control == ui_.txtAusgabe->viewport()) {
                control = ui_.txtAusgabe;
            }
            control->setAccessibleDescription(QString::fromStdString(*help));
        }
        for (QPushButton* button :
             {ui_.Command1, ui_.Command6, ui_.Command3, ui_.Command7, ui_.Command2}) {
            button->setAccessibleName(button->accessibleDescription());
        }
    };
    connect(ui_.txtGrenze, &QLineEdit::textChanged, this, describeControls);
    describeControls();

    // Some designed rectangles overlap by a few pixels. A click must land on
    // what a person aims at: the labels lie beneath everything, and the
    // buttons and the scroll bar above the boxes they touch.
    for (QLabel* label : {ui_.Label2, ui_.Label3, ui_.Label4}) {
        label->lower();
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui_.Command4[0], ui_.Command4[1], ui_.Command5[0], ui_.Command5[1], ui_.VScroll1}) {
        control->raise();
    }
}

void Form1::applyAppearance() {
    setColour(this, QPalette::Window, kActiveBorder);
    setAutoFillBackground(true);
    setFont(sansSerif(8.25)); // the default for controls without a font of their own

    for (auto* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        widget->setGeometry(designedGeometry(widget->objectName()));
    }

    const auto pictureButton = [](QPushButton* button, const QIcon& picture, const QColor& back) {
        button->setIcon(picture);
        button->setIconSize(QSize(32, 32));
        setColour(button, QPalette::Button, back);
    };
    pictureButton(ui_.Command1, Pictures::lightBulb(), kLightCyan);
    ui_.Command1->setFont(sansSerif(9.75));
    pictureButton(ui_.Command6, Pictures::stopSign(), kLightYellow);
    pictureButton(ui_.Command3, Pictures::binoculars(), kLightYellow);
    ui_.Command3->setFont(sansSerif(13.5));
    pictureButton(ui_.Command7, Pictures::walkingFigure(), palette().color(QPalette::Button));
    ui_.Command2->setText(QStringLiteral("x"));
    ui_.Command2->setFont(sansSerif(12));
    setColour(ui_.Command2, QPalette::Button, kWhite);
    for (std::size_t index = 0; index < 2; ++index) {
        const QString caption = index == 0 ? QStringLiteral("+") : QStringLiteral("-");
        ui_.Command4.at(index)->setText(caption);
        ui_.Command5.at(index)->setText(caption);
    }

    for (QLabel* label : {ui_.Label2, ui_.Label3, ui_.Label4}) {
        label->setAutoFillBackground(true);
        setColour(label, QPalette::Window, kButtonFace);
        label->setFont(sansSerif(12, label == ui_.Label4));
        // Captions start at the top left, as the design draws labels: the
        // three boxes start at the same height, so their texts share one
        // baseline although the boxes differ in height.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    for (QLineEdit* box : {ui_.txtK1, ui_.txtK2}) {
        box->setFont(sansSerif(12, true));
        box->setAlignment(Qt::AlignCenter);
    }
    for (QLineEdit* box : {ui_.Text1, ui_.txtGrenze}) {
        box->setFont(sansSerif(13.5));
        box->setAlignment(Qt::AlignCenter);
        setColour(box, QPalette::Base, box == ui_.Text1 ? kLightCyan : kLightYellow);
    }
    ui_.txtHilfe->setFont(sansSerif(12));
    ui_.txtHilfe->setAlignment(Qt::AlignCenter);
    setColour(ui_.txtHilfe, QPalette::Base, kRed);
    setColour(ui_.txtHilfe, QPalette::Text, kYellow);
    ui_.txtAusgabe->setFont(courierNew(9.75));
    setColour(ui_.txtAusgabe, QPalette::Base, kWhite);
}

void Form1::setTabOrder() {
    QWidget* const order[] = {
        ui_.Command1,    ui_.Text1,       ui_.txtAusgabe,  ui_.Command2,
        ui_.txtHilfe,    ui_.txtGrenze,   ui_.Command3,    ui_.VScroll1,
        ui_.txtK1,       ui_.Command4[0], ui_.Command4[1], ui_.txtK2,
        ui_.Command5[0], ui_.Command5[1], ui_.Command6,    ui_.Command7,
    };
    ui_.VScroll1->setFocusPolicy(Qt::TabFocus);
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
}

void Form1::dispatch(const Event& event) {
    // A new handler asks the toolkit at its first pump, so that a click that
    // arrived together with it (an abort clicked while idle) is seen at once.
    lastLook_ = {};
    commands_.handle(event);
    // Inside a search the pump shows the output as it goes; a handler that
    // ends with no search running shows all of it now.
    if (!ending_ && commands_.searchDepth() == 0) {
        ui_.txtAusgabe->showPending();
    }
}

void Form1::trackMouse(QWidget* widget, Control control) {
    // Every control reports mouse moves; the help line itself knows which
    // controls have a help text and leaves the line alone for the others.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    mouseTargets_.insert(widget, control);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const auto target = mouseTargets_.constFind(watched);
        if (target != mouseTargets_.constEnd()) {
            dispatch({EventKind::MouseMove, *target, 0});
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Enter on a focused button clicks it, as the space bar does; no
        // button is a default button, so Enter elsewhere runs nothing.
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button != nullptr && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            button->click();
            return true;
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
