// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures.hpp"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>

// The pictures are resources of a static library, which the linker would drop
// unless something refers to them.
static void initialisePictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace quandrelle::Pictures {

namespace {

// One picture at any size: the pixel art where it exists, enlarged by whole
// pixels where that fits exactly, the drawing everywhere else.
class PictureEngine final : public QIconEngine {
public:
    explicit PictureEngine(const QString& name)
        : small_(QStringLiteral(":/pictures/%1_16.xpm").arg(name)),
          large_(QStringLiteral(":/pictures/%1_32.xpm").arg(name)),
          drawing_(QStringLiteral(":/pictures/%1.svg").arg(name)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        // No control is ever disabled or checked: one picture serves every
        // mode and state.
        const int side = std::min(size.width(), size.height());
        if (side <= 0) {
            return {};
        }
        auto cached = cache_.constFind(side);
        if (cached == cache_.constEnd()) {
            cached = cache_.insert(side, render(side));
        }
        return *cached;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal scale = painter->device()->devicePixelRatio();
        const QSize pixels = (QSizeF(rect.size()) * scale).toSize();
        QPixmap picture = pixmap(pixels, mode, state);
        picture.setDevicePixelRatio(scale);
        painter->drawPixmap(rect.topLeft(), picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    }

    [[nodiscard]] QIconEngine* clone() const override { return new PictureEngine(*this); }

private:
    [[nodiscard]] QPixmap render(int side) const {
        if (side == small_.width()) {
            return QPixmap::fromImage(small_);
        }
        if (side % large_.width() == 0) {
            return QPixmap::fromImage(
                large_.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        QSvgRenderer(drawing_).render(&painter);
        painter.end();
        return QPixmap::fromImage(drawn);
    }

    QImage small_;
    QImage large_;
    QString drawing_;           // drawn for each new size only, the pixmaps are kept
    QHash<int, QPixmap> cache_; // by side in device pixels
};

QIcon load(const QString& name) {
    static const bool initialised = (initialisePictures(), true);
    (void)initialised;
    return QIcon(new PictureEngine(name));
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
