#include "form1.hpp"

#include "layout.hpp"
#include "output_area.hpp"
#include "pictures.hpp"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <limits>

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

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

Form1::Form1() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Spezielle Quandrelle"));
    setWindowIcon(Pictures::binoculars());
    resize(DesignedClientSize());
    createControls();
    applyAppearance();
    setTabOrder();
    ui_.Command1->setFocus();
}

QPushButton* Form1::makeButton(const QString& name, Control control, std::int16_t index) {
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    trackMouse(button, control);
    connect(button, &QPushButton::clicked, this, [this, control, index] {
        dispatch({EventKind::Click, control, index});
    });
    return button;
}

QLineEdit* Form1::makeTextBox(const QString& name, Control control, const QString& text) {
    auto* box = new QLineEdit(text, this);
    box->setObjectName(name);
    box->setMaxLength(std::numeric_limits<int>::max());
    trackMouse(box, control);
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
        trackMouse(label, control);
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

    ui_.txtAusgabe = new OutputArea(this);
    ui_.txtAusgabe->setObjectName(QStringLiteral("txtAusgabe"));
    trackMouse(ui_.txtAusgabe->viewport(), Control::txtAusgabe);

    // The bar's top end is exponent 7 and its bottom end 1; Qt counts from
    // the top, so Value() is 8 minus Qt's value and the up arrow raises it.
    ui_.VScroll1 = new QScrollBar(Qt::Vertical, this);
    ui_.VScroll1->setObjectName(QStringLiteral("VScroll1"));
    ui_.VScroll1->setRange(1, 7);
    ui_.VScroll1->setPageStep(1);
    ui_.VScroll1->setValue(7);
    trackMouse(ui_.VScroll1, Control::VScroll1);
    connect(ui_.VScroll1, &QScrollBar::valueChanged, this, [this] {
        dispatch({EventKind::Change, Control::VScroll1, 0});
    });

    // Each command button's accessible name is its help text; the search
    // button's names the limit, so the names follow the limit's text.
    const auto nameButtons = [this] {
        const std::string limit = ui_.txtGrenze->text().toStdString();
        for (const auto& [button, control] : {std::pair{ui_.Command1, Control::Command1},
                                              {ui_.Command6, Control::Command6},
                                              {ui_.Command3, Control::Command3},
                                              {ui_.Command7, Control::Command7},
                                              {ui_.Command2, Control::Command2}}) {
            button->setAccessibleName(QString::fromStdString(*HelpText(control, limit)));
        }
    };
    connect(ui_.txtGrenze, &QLineEdit::textChanged, this, nameButtons);
    nameButtons();
}

void Form1::applyAppearance() {
    setColour(this, QPalette::Window, kActiveBorder);
    setAutoFillBackground(true);
    setFont(sansSerif(8.25)); // the default for controls without a font of their own

    for (auto* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        widget->setGeometry(DesignedGeometry(widget->objectName()));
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
    commands_.Handle(event);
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
