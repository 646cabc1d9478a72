// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture's vector drawing at a size of `side` × `side` device pixels. With
// Qt SVG the drawing is rendered as asked; without it, the build has drawn it
// at the sizes the program asks for, and another size is scaled from the
// nearest larger of those.

#include <QImage>
#include <QString>

namespace quandrelle {

// `name` is the picture's file name without extension, such as "stop_sign";
// a null image when there is no such drawing.
QImage drawPicture(const QString& name, int side);

} // namespace quandrelle
