// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing.hpp"

#include <QPainter>
#include <QSvgRenderer>

namespace quandrelle {

QImage drawPicture(const QString& name, int side) {
    QSvgRenderer drawing(QStringLiteral(":/pictures/%1.svg").arg(name));
    if (!drawing.isValid() || side <= 0) {
        return {};
    }
    QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill they would show wherever the drawing
    // leaves its background open or paints only partly opaque.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    drawing.render(&painter);
    return drawn;
}

} // namespace quandrelle
