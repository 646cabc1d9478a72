// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What differs between the systems the program runs on, one file each:
// platform_unix.cpp (Linux and other X11 or Wayland systems) and
// platform_windows.cpp.

#include <optional>
#include <string>

namespace quandrelle::platform {

// The first thing the program does, in every mode (the window and the
// command line alike): on Windows, the mark by which its Setup sees that it
// runs, held as long as the process lives; elsewhere nothing.
void markRunning();

// Once for the window: how memory is taken from the system.
void prepareProcess();

// Why no window can be shown, in a sentence for the terminal (German, as the
// window is); nullptr where a display is named (`displayNamed`: by
// DISPLAY, WAYLAND_DISPLAY or Qt's options), or the platform asked for
// (-platform, else QT_QPA_PLATFORM) needs none.
const char* whyNoWindow(const std::optional<std::string>& platform, bool displayNamed);

} // namespace quandrelle::platform
