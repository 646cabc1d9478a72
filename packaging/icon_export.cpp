// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the application icon for the hicolor theme: the 16- and 32-pixel
// pixel art as they are, every larger size drawn from the vector drawing.
//
//   icon_export <16-pixel XPM> <32-pixel XPM> <SVG drawing> <output folder>
//   → <output folder>/<size>x<size>/apps/org.quandrelle.Quandrelle.png

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <initializer_list>

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: icon_export small.xpm large.xpm drawing.svg output-folder\n");
        return 2;
    }
    const QGuiApplication application(argc, argv);
    const QImage small(QString::fromLocal8Bit(argv[1]));
    const QImage large(QString::fromLocal8Bit(argv[2]));
    QSvgRenderer drawing(QString::fromLocal8Bit(argv[3]));
    if (small.isNull() || large.isNull() || !drawing.isValid()) {
        std::fprintf(stderr, "icon_export: cannot read the pictures\n");
        return 1;
    }
    for (const int pixels : {16, 32, 48, 64, 128, 256}) {
        QImage icon(pixels, pixels, QImage::Format_ARGB32);
        if (pixels == small.width()) {
            icon = small.convertToFormat(QImage::Format_ARGB32);
        } else if (pixels == large.width()) {
            icon = large.convertToFormat(QImage::Format_ARGB32);
        } else {
            icon.fill(Qt::transparent);
            QPainter painter(&icon);
            drawing.render(&painter);
        }
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[4])).arg(pixels);
        QDir().mkpath(folder);
        if (!icon.save(folder + QStringLiteral("/org.quandrelle.Quandrelle.png"))) {
            std::fprintf(stderr, "icon_export: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
