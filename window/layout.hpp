// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The designed geometry of the window, in twips (1/1440 inch): 15 twips are
// one pixel at 96 dots per inch. The controls do not move when the window is
// resized: a larger window shows more background, a smaller one cuts off.

#include <QRect>
#include <QSize>
#include <QString>

namespace quandrelle {

// The designed rectangle of a control in pixels; an empty rectangle for an
// unknown name.
QRect designedGeometry(const QString& name);
QSize designedClientSize();

} // namespace quandrelle
