// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.hpp"

#include "window/identity.hpp"

#include <windows.h>

namespace quandrelle::platform {

// While the program runs it holds a mutex named by its application id, by
// which its Setup finds it before replacing or removing its files: from the
// start of main, so that a search on the command line that runs for hours
// is seen as well as the window. The handle lives as long as the process.
void markRunning() {
    CreateMutexA(nullptr, FALSE, kApplicationId);
}

// Windows's heap serves large blocks straight from virtual memory by itself,
// so the output's growing text needs nothing here.
void prepareProcess() {}

const char* whyNoWindow(const std::optional<std::string>& /*platform*/, bool /*displayNamed*/) {
    return nullptr; // Windows always has its desktop
}

} // namespace quandrelle::platform
