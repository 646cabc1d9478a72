// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four pictures. At 16 and 32 device pixels they are the 16-colour pixel
// art, and at whole multiples of 32 the 32-pixel art enlarged by whole
// pixels, crisp at 100 %, 200 % and 300 %; every other size is drawn from a
// vector drawing of the same design at device resolution, so that at 125 %
// or 150 % nothing is blurred and the STOP sign keeps its word.

#include <QIcon>

namespace quandrelle::pictures {

QIcon binoculars(); // the window and application icon, and the search button
QIcon lightBulb();
QIcon stopSign();
QIcon walkingFigure();

} // namespace quandrelle::pictures
