// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quandrelle {

// The look every run shares: the classic style, which draws the designed
// background colours flat, with its own palette so that a desktop theme
// cannot change the designed colours; Qt's own texts in German; the
// application's name, icon and what a screen reader needs of it; how the
// program takes memory. Called once the QApplication exists.
void prepareApplication();

} // namespace quandrelle
