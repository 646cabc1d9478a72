// SPDX-License-Identifier: GPL-3.0-or-later
// The window's colours, as its design gives them; the Windows Setup's
// pictures, drawn at build time, take theirs from here too.
#pragma once

#include <QColor>

namespace quandrelle::colours {

constexpr QColor kLightCyan(128, 255, 255);
constexpr QColor kLightYellow(255, 255, 192);
constexpr QColor kWhite(255, 255, 255);
constexpr QColor kRed(255, 0, 0);
constexpr QColor kYellow(255, 255, 0);
constexpr QColor kActiveBorder(180, 180, 180); // the system's active window border
constexpr QColor kButtonFace(240, 240, 240);

} // namespace quandrelle::colours
