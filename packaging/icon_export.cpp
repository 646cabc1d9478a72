// Writes the application icon for the hicolor theme: the 16- and 32-pixel
// pixel art enlarged by whole pixels only, so that no size is blurred.
//
//   icon_export <16-pixel XPM> <32-pixel XPM> <output folder>
//   → <output folder>/<size>x<size>/apps/org.quandrelle.Quandrelle.png

#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_export small.xpm large.xpm output-folder\n");
        return 2;
    }
    const QImage small(QString::fromLocal8Bit(argv[1]));
    const QImage large(QString::fromLocal8Bit(argv[2]));
    if (small.isNull() || large.isNull()) {
        std::fprintf(stderr, "icon_export: cannot read the pictures\n");
        return 1;
    }
    struct Size {
        int pixels;
        const QImage& art;
    };
    const Size sizes[] = {{16, small}, {32, large},  {48, small},
                          {64, large}, {128, large}, {256, large}};
    for (const Size& size : sizes) {
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[3])).arg(size.pixels);
        QDir().mkpath(folder);
        const QImage icon =
            size.art.convertToFormat(QImage::Format_ARGB32)
                .scaled(size.pixels, size.pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!icon.save(folder + QStringLiteral("/org.quandrelle.Quandrelle.png"))) {
            std::fprintf(stderr, "icon_export: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
