// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance.hpp"

#include "colours.hpp"
#include "form1.hpp"
#include "layout.hpp"
#include "output_area.hpp"
#include "pictures.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <cstddef>
#include <initializer_list>
#include <iterator>

namespace quandrelle {

namespace {

using namespace colours;

// The designed fonts: MS Sans Serif's TrueType successor and the bitmap font
// itself, as Windows names them, then the metric-compatible free twin and
// the nearest font every Debian desktop has.
QFont sansSerif(double points, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("MS Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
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

void pictureButton(QPushButton* button, const QIcon& picture, const QColor& back) {
    button->setIcon(picture);
    button->setIconSize(QSize(32, 32));
    setColour(button, QPalette::Button, back);
}

void placeControls(Form1& window, const Form1Controls& ui) {
    window.resize(designedClientSize());
    for (auto* widget : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        widget->setGeometry(designedGeometry(widget->objectName()));
    }
    // Some designed rectangles overlap by a few pixels. A click must land on
    // what a person aims at: the labels lie beneath everything, and the
    // buttons and the scroll bar above the boxes they touch.
    for (QLabel* label : {ui.Label2, ui.Label3, ui.Label4}) {
        label->lower();
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui.Command4[0], ui.Command4[1], ui.Command5[0], ui.Command5[1], ui.VScroll1}) {
        control->raise();
    }
}

void paintControls(Form1& window, const Form1Controls& ui) {
    setColour(&window, QPalette::Window, kActiveBorder);
    window.setAutoFillBackground(true);
    window.setFont(sansSerif(8.25)); // the default for controls without a font of their own
    window.setWindowIcon(pictures::binoculars());

    pictureButton(ui.Command1, pictures::lightBulb(), kLightCyan);
    ui.Command1->setFont(sansSerif(9.75));
    pictureButton(ui.Command6, pictures::stopSign(), kLightYellow);
    pictureButton(ui.Command3, pictures::binoculars(), kLightYellow);
    ui.Command3->setFont(sansSerif(13.5));
    pictureButton(ui.Command7, pictures::walkingFigure(), window.palette().color(QPalette::Button));
    ui.Command2->setText(QStringLiteral("x"));
    ui.Command2->setFont(sansSerif(12));
    setColour(ui.Command2, QPalette::Button, kWhite);
    for (std::size_t index = 0; index < 2; ++index) {
        const QString caption = index == 0 ? QStringLiteral("+") : QStringLiteral("-");
        ui.Command4.at(index)->setText(caption);
        ui.Command5.at(index)->setText(caption);
    }

    for (QLabel* label : {ui.Label2, ui.Label3, ui.Label4}) {
        label->setAutoFillBackground(true);
        setColour(label, QPalette::Window, kButtonFace);
        label->setFont(sansSerif(12, label == ui.Label4));
        // Captions start at the top left, as the design draws labels: the
        // three boxes start at the same height, so their texts share one
        // baseline although the boxes differ in height.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    for (QLineEdit* box : {ui.txtK1, ui.txtK2}) {
        box->setFont(sansSerif(12, true));
        box->setAlignment(Qt::AlignCenter);
    }
    for (QLineEdit* box : {ui.Text1, ui.txtGrenze}) {
        box->setFont(sansSerif(13.5));
        box->setAlignment(Qt::AlignCenter);
        setColour(box, QPalette::Base, box == ui.Text1 ? kLightCyan : kLightYellow);
    }
    ui.txtHilfe->setFont(sansSerif(12));
    ui.txtHilfe->setAlignment(Qt::AlignCenter);
    setColour(ui.txtHilfe, QPalette::Base, kRed);
    setColour(ui.txtHilfe, QPalette::Text, kYellow);
    ui.txtAusgabe->setFont(courierNew(9.75));
    setColour(ui.txtAusgabe, QPalette::Base, kWhite);
}

void orderTabs(const Form1Controls& ui) {
    QWidget* const order[] = {
        ui.Command1,    ui.Text1,       ui.txtAusgabe, ui.Command2,    ui.txtHilfe,    ui.txtGrenze,
        ui.Command3,    ui.VScroll1,    ui.txtK1,      ui.Command4[0], ui.Command4[1], ui.txtK2,
        ui.Command5[0], ui.Command5[1], ui.Command6,   ui.Command7,
    };
    ui.VScroll1->setFocusPolicy(Qt::TabFocus);
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
}

} // namespace

void applyAppearance(Form1& window) {
    const Form1Controls& ui = window.controls();
    placeControls(window, ui);
    paintControls(window, ui);
    orderTabs(ui);
}

} // namespace quandrelle
