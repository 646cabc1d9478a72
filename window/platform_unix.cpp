// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.hpp"

#include "command_line/message_catalogue.hpp"

#include <QByteArray>
#include <QtGlobal>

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

const char* whyNoWindow(const std::optional<std::string>& platform, bool displayNamed) {
    const QByteArray asked =
        platform ? QByteArray::fromStdString(*platform) : qgetenv("QT_QPA_PLATFORM");
    // Qt's own platforms for a display server; any other (offscreen, vnc,
    // eglfs, …) brings its own display.
    const bool needsDisplayServer =
        asked.isEmpty() || asked.startsWith("xcb") || asked.startsWith("wayland");
    if (!needsDisplayServer || displayNamed) {
        return nullptr;
    }
    return tr(
        "braucht eine grafische Sitzung, aber weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt");
}

} // namespace quandrelle::platform
