#pragma once
// The four pictures: 16-colour pixel art at 16 and 32 pixels, enlarged by
// whole pixels for high-density screens so that they stay crisp.

#include <QIcon>

namespace quandrelle::Pictures {

QIcon binoculars(); // the window and application icon, and the search button
QIcon lightBulb();
QIcon stopSign();
QIcon walkingFigure();

} // namespace quandrelle::Pictures
