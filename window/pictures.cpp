#include "pictures.hpp"

#include <QImage>
#include <QPixmap>

// The pictures are resources of a static library, which the linker would drop
// unless something refers to them.
static void initialisePictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace quandrelle::Pictures {

namespace {

QIcon load(const QString& name) {
    static const bool initialised = (initialisePictures(), true);
    (void)initialised;
    QIcon icon;
    for (const int size : {16, 32}) {
        const QImage art(QStringLiteral(":/pictures/%1_%2.xpm").arg(name).arg(size));
        for (const int factor : {1, 2, 3, 4}) {
            icon.addPixmap(QPixmap::fromImage(
                art.scaled(art.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        }
    }
    return icon;
}

} // namespace

QIcon binoculars() {
    return load(QStringLiteral("binoculars"));
}
QIcon lightBulb() {
    return load(QStringLiteral("light_bulb"));
}
QIcon stopSign() {
    return load(QStringLiteral("stop_sign"));
}
QIcon walkingFigure() {
    return load(QStringLiteral("walking_figure"));
}

} // namespace quandrelle::Pictures
