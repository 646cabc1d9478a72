// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.hpp"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

#include <signal.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quandrelle::platform {

// Only the Windows Setup looks for a running program.
void markRunning() {}

void prepareProcess() {
#ifdef __GLIBC__
    // A long listing grows the output's text to tens of megabytes, doubling
    // its buffer as it goes. Buffers from 4 MiB up come straight from
    // the system, where growing one moves no byte; taken from the heap, each
    // doubling would copy the whole text at once and keep the window waiting
    // for up to a tenth of a second.
    constexpr int kDirectFromTheSystem = 4 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kDirectFromTheSystem);
#endif
}

const char* whyNoWindow(int argc, const char* const argv[]) {
    QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            asked = argv[i + 1];
        }
    }
    // Qt's own platforms for a display server; any other (offscreen, vnc,
    // eglfs, …) brings its own display.
    const bool needsDisplayServer =
        asked.isEmpty() || asked.startsWith("xcb") || asked.startsWith("wayland");
    if (!needsDisplayServer || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return nullptr;
    }
    return "braucht eine grafische Sitzung, aber weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt";
}

void reachTerminal() {}

bool isTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

namespace {
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
} // namespace

const std::atomic<bool>& catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = [](int) { interrupted.store(true); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);
    sigaction(SIGINT, &action, nullptr);
    return interrupted;
}

} // namespace quandrelle::platform
