// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup_pictures.hpp"

#include "window/colours.hpp"

#include <QColor>
#include <QPainter>
#include <QRect>

#include <array>

namespace quandrelle {

namespace {

using namespace colours;

struct Button {
    const char* picture;
    QColor face;
};

// The window's picture buttons, left to right, with their faces.
constexpr std::array<Button, 4> kButtons{{{"light_bulb", kLightCyan},
                                          {"stop_sign", kLightYellow},
                                          {"binoculars", kLightYellow},
                                          {"walking_figure", kButtonFace}}};

// A button as the window draws it: its face with a one-pixel dark grey
// frame, the picture in its middle.
void drawButton(QPainter& painter, const QRect& area, const QColor& face, const QImage& picture) {
    painter.fillRect(area, QColor(96, 96, 96));
    painter.fillRect(area.adjusted(1, 1, -1, -1), face);
    painter.drawImage(area.center() - picture.rect().center(), picture);
}

// Windows reads the Setup's pictures as bitmaps without transparency.
QImage canvas(int width, int height, const QColor& background) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    // 96 dots per inch, whatever the machine that draws it says.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

} // namespace

// The binoculars large, as the program's icon, above the row of the window's
// picture buttons, on the window's grey.
QImage setupWelcomePicture(const DrawPicture& draw) {
    QImage image = canvas(164, 314, kActiveBorder);
    QPainter painter(&image);
    drawButton(painter, QRect(12, 60, 140, 140), kLightYellow,
               draw(QStringLiteral("binoculars"), 112));
    int left = 12;
    for (const Button& button : kButtons) {
        if (QLatin1String(button.picture) == QLatin1String("binoculars")) {
            continue;
        }
        drawButton(painter, QRect(left, 212, 44, 44), button.face,
                   draw(QString::fromLatin1(button.picture), 32));
        left += 48;
    }
    return image;
}

// The row of the window's picture buttons, on the header's white, clear of
// the window's right edge.
QImage setupHeaderPicture(const DrawPicture& draw) {
    QImage image = canvas(150, 57, kWhite);
    QPainter painter(&image);
    int left = 1;
    for (const Button& button : kButtons) {
        drawButton(painter, QRect(left, 10, 36, 36), button.face,
                   draw(QString::fromLatin1(button.picture), 32));
        left += 37;
    }
    return image;
}

} // namespace quandrelle
