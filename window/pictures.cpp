// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures.hpp"

#include "drawing.hpp"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace quandrelle::pictures {

namespace {

// One picture at any size: the pixel art where it exists, enlarged by whole
// pixels where that fits exactly, the drawing everywhere else.
class PictureEngine final : public QIconEngine {
public:
    explicit PictureEngine(const QString& name)
        : small_(QStringLiteral(":/pictures/%1_16.xpm").arg(name)),
          large_(QStringLiteral(":/pictures/%1_32.xpm").arg(name)), name_(name) {}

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
        // A picture that failed to load has no size, and is never used.
        if (!small_.isNull() && side == small_.width()) {
            return QPixmap::fromImage(small_);
        }
        if (!large_.isNull() && side % large_.width() == 0) {
            return QPixmap::fromImage(
                large_.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        return QPixmap::fromImage(drawPicture(name_, side));
    }

    QImage small_;
    QImage large_;
    QString name_;              // drawn for each new size only, the pixmaps are kept
    QHash<int, QPixmap> cache_; // by side in device pixels
};

QIcon load(const QString& name) {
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

} // namespace quandrelle::pictures
