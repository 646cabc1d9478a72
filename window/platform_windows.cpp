// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.hpp"

#include "window/identity.hpp"

#include <windows.h>

#include <cstdio>

namespace quandrelle::platform {

// Windows's heap serves large blocks straight from virtual memory by itself,
// so the output's growing text needs nothing here. While the program runs it
// holds a mutex named by its application id, by which its Setup finds it
// before replacing or removing its files; the handle lives as long as the
// process.
void prepareProcess() {
    CreateMutexA(nullptr, FALSE, kApplicationId);
}

const char* whyNoWindow(int /*argc*/, const char* const /*argv*/[]) {
    return nullptr; // Windows always has its desktop
}

void reachTerminal() {
    // A program for the graphical subsystem has no console of its own; the
    // one it was started from, if any, takes what it prints.
    std::FILE* reopened = nullptr;
    if (AttachConsole(ATTACH_PARENT_PROCESS) == 0 ||
        freopen_s(&reopened, "CONOUT$", "w", stdout) != 0 ||
        freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) {
        return;
    }
    SetConsoleOutputCP(CP_UTF8);
}

} // namespace quandrelle::platform
