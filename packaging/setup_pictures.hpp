// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows Setup's pictures, composed at build time from the program's own
// pictures in the window's colours: the welcome and finish pages' picture
// (164 × 314 pixels) and the picture in the header of the other pages
// (150 × 57), the sizes NSIS's Modern UI shows at 100 %.

#include <QImage>
#include <QString>

#include <functional>

namespace quandrelle {

// One of the program's pictures (named as in pictures/, say "binoculars")
// at a side in pixels.
using DrawPicture = std::function<QImage(const QString& name, int side)>;

QImage setupWelcomePicture(const DrawPicture& draw);
QImage setupHeaderPicture(const DrawPicture& draw);

} // namespace quandrelle
