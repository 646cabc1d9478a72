// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quandrelle {

// The look every run shares: the classic style, which draws the designed
// background colours flat, with its own palette so that a desktop theme
// cannot change the designed colours; Qt's own texts in German; the
// application's name, icon and what a screen reader needs of it; how the
// program takes memory. Called once the QApplication exists.
void prepareApplication();

// Around making the QApplication: Qt ends the program with abort() when its
// platform cannot start, after lines of its own in English. Between these
// two calls it ends instead with status 1: where the display named
// (`display`, as the user named it) cannot be reached, with one line in the
// program's words; otherwise with Qt's own lines, which say best what went
// wrong. Qt's messages meanwhile are held back, and passed on once the
// platform has started.
void watchPlatformStart(std::string display);
void platformStarted();

} // namespace quandrelle
