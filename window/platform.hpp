// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What differs between the systems the program runs on, one file each:
// platform_unix.cpp (Linux and other X11 or Wayland systems) and
// platform_windows.cpp.

#include <atomic>
#include <cstdio>

namespace quandrelle::platform {

// The first thing the program does, in every mode (the window and the
// command line alike): on Windows, the mark by which its Setup sees that it
// runs, held as long as the process lives; elsewhere nothing.
void markRunning();

// Once for the window: how memory is taken from the system.
void prepareProcess();

// Why no window can be shown, in a sentence for the terminal (German, as the
// window is); nullptr where there is a display to connect to, or a platform
// asked for (QT_QPA_PLATFORM, -platform) that needs none.
const char* whyNoWindow(int argc, const char* const argv[]);

// Lets text printed before the window opens reach the terminal the program
// was started from, in UTF-8; output sent to a file or a pipe stays there.
void reachTerminal();

// Whether `stream` is a terminal, where a person watches.
bool isTerminal(std::FILE* stream);

// A flag that Ctrl+C sets from now on, instead of ending the program; a
// second Ctrl+C ends it as usual.
const std::atomic<bool>& catchInterrupt();

} // namespace quandrelle::platform
