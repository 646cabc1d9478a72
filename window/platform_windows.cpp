// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.hpp"

#include "window/identity.hpp"

#include <windows.h>

namespace quandrelle::platform {

// Windows's heap serves large blocks straight from virtual memory by itself,
// so the output's growing text needs nothing here. While the program runs it
// holds a mutex named by its application id, by which its Setup finds it
// before replacing or removing its files; the handle lives as long as the
// process.
void prepareProcess() {
    CreateMutexA(nullptr, FALSE, kApplicationId);
}

const char* whyNoWindow(const std::optional<std::string>& /*platform*/, bool /*displayNamed*/) {
    return nullptr; // Windows always has its desktop
}

} // namespace quandrelle::platform
