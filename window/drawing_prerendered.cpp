// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing.hpp"

#include <QDir>
#include <QFileInfo>

namespace quandrelle {

QImage drawPicture(const QString& name, int side) {
    if (side <= 0) {
        return {};
    }
    const QImage exact(QStringLiteral(":/pictures/%1_%2.png").arg(name).arg(side));
    if (!exact.isNull()) {
        return exact;
    }
    // The nearest larger drawing, or the largest there is, scaled smoothly.
    const QString prefix = name + QLatin1Char('_');
    // Zero stands for nothing found yet. toInt() also gives 0 where the rest of a name is no
    // number, so such a file never becomes the choice.
    int best = 0;
    for (const QFileInfo& file : QDir(QStringLiteral(":/pictures")).entryInfoList()) {
        if (!file.baseName().startsWith(prefix) || file.suffix() != QLatin1String("png")) {
            continue;
        }
        const int drawn = file.baseName().mid(prefix.size()).toInt();
        // For side 40 and drawings met in the order 32, 64, 48: 32 is taken as the first, 64
        // replaces it because 32 is too small, and 48 replaces 64 as the nearer one.
        const bool better = best == 0 || (drawn >= side && (best < side || drawn < best)) ||
                            (best < side && drawn > best);
        best = better ? drawn : best;
    }
    if (best == 0) {
        return {};
    }
    return QImage(QStringLiteral(":/pictures/%1_%2.png").arg(name).arg(best))
        .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace quandrelle
