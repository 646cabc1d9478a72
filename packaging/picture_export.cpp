// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a picture at given sizes, for the build: the application icon of the
// hicolor theme and of the Windows program, and the pictures of a build
// whose Qt has no SVG support. At the size of a pixel art given, that art is
// taken as it is; every other size is drawn from the vector drawing.
//
//   picture_export <output> <sides> <drawing.svg> [<pixel art>…]
//
// <sides> is a comma-separated list of sizes in pixels. An <output> ending in
// .ico becomes one Windows icon with every size; otherwise %1 in it stands
// for the size, and each size becomes a PNG file (folders are made).
//
//   picture_export --setup <welcome.bmp> <header.bmp> <pictures folder>
//
// draws the Windows Setup's pictures from the program's pictures in that
// folder (each <name>.svg with its <name>_16.xpm and <name>_32.xpm).

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSvgRenderer>

#include "setup_pictures.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

QImage picture(int side, QSvgRenderer& drawing, const QList<QImage>& art) {
    const auto pixelArt =
        std::find_if(art.begin(), art.end(), [side](const QImage& a) { return a.width() == side; });
    if (pixelArt != art.end()) {
        return pixelArt->convertToFormat(QImage::Format_ARGB32);
    }
    QImage drawn(side, side, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    drawing.render(&painter);
    return drawn;
}

// A Windows icon whose images are PNG files, which Windows reads since Vista.
bool writeIcon(const QString& path, const QList<QImage>& images) {
    QList<QByteArray> pngs;
    for (const QImage& image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            return false;
        }
        pngs << png;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const auto count = static_cast<quint16>(images.size());
    out << quint16{0} << quint16{1} << count; // reserved, type icon, image count
    quint32 offset = 6 + 16U * count;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int side = images[i].width();
        const auto sideByte = static_cast<quint8>(side >= 256 ? 0 : side); // 0 means 256
        out << sideByte << sideByte << quint8{0} << quint8{0}; // width, height, colours, reserved
        out << quint16{1} << quint16{32};                      // planes, bits per pixel
        out << static_cast<quint32>(pngs[i].size()) << offset;
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs) {
        out.writeRawData(png.constData(), static_cast<int>(png.size()));
    }
    return out.status() == QDataStream::Ok;
}

// The Setup's pictures as bitmaps, each of the program's pictures drawn as
// the icon is: its pixel art where one has the size asked for.
int exportSetupPictures(const QString& welcome, const QString& header, const QString& folder) {
    QString unreadable;
    const quandrelle::DrawPicture draw = [&folder, &unreadable](const QString& name, int side) {
        QSvgRenderer drawing(folder + QLatin1Char('/') + name + QLatin1String(".svg"));
        const QList<QImage> art{
            QImage(folder + QLatin1Char('/') + name + QLatin1String("_16.xpm")),
            QImage(folder + QLatin1Char('/') + name + QLatin1String("_32.xpm"))};
        if (!drawing.isValid() || art.contains(QImage())) {
            unreadable = name;
            return QImage();
        }
        return picture(side, drawing, art);
    };
    const QImage welcomePicture = quandrelle::setupWelcomePicture(draw);
    const QImage headerPicture = quandrelle::setupHeaderPicture(draw);
    if (!unreadable.isEmpty()) {
        std::fprintf(stderr, "picture_export: cannot read the picture %s\n",
                     qPrintable(unreadable));
        return 1;
    }
    for (const auto& [path, image] :
         {std::pair{welcome, welcomePicture}, std::pair{header, headerPicture}}) {
        QDir().mkpath(QFileInfo(path).path());
        if (!image.save(path, "BMP")) {
            std::fprintf(stderr, "picture_export: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 5 && std::strcmp(argv[1], "--setup") == 0) {
        const QGuiApplication application(argc, argv);
        return exportSetupPictures(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                   QString::fromLocal8Bit(argv[4]));
    }
    if (argc < 4) {
        std::fprintf(
            stderr, "usage: picture_export <output> <sides> <drawing.svg> [<pixel art>...]\n"
                    "       picture_export --setup <welcome.bmp> <header.bmp> <pictures folder>\n");
        return 2;
    }
    const QGuiApplication application(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer drawing(QString::fromLocal8Bit(argv[3]));
    QList<QImage> art;
    for (int i = 4; i < argc; ++i) {
        art << QImage(QString::fromLocal8Bit(argv[i]));
    }
    if (!drawing.isValid() || art.contains(QImage())) {
        std::fprintf(stderr, "picture_export: cannot read the pictures\n");
        return 1;
    }
    QList<QImage> images;
    for (const QString& side : QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','))) {
        images << picture(side.toInt(), drawing, art);
    }
    if (output.endsWith(QLatin1String(".ico"))) {
        QDir().mkpath(QFileInfo(output).path());
        if (!writeIcon(output, images)) {
            std::fprintf(stderr, "picture_export: cannot write %s\n", qPrintable(output));
            return 1;
        }
        return 0;
    }
    for (const QImage& image : images) {
        const QString path = output.arg(image.width());
        QDir().mkpath(QFileInfo(path).path());
        if (!image.save(path)) {
            std::fprintf(stderr, "picture_export: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
