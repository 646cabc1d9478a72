// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.hpp"

#include "window/identity.hpp"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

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

const char* whyNoWindow(int /*argc*/, const char* const /*argv*/[]) {
    return nullptr; // Windows always has its desktop
}

void reachTerminal() {
    // Lines end in LF, as on every other system: the output of a search
    // compares byte for byte wherever it was made.
    _setmode(_fileno(stdout), _O_BINARY);
    // A program for the graphical subsystem has no console of its own; the
    // one it was started from, if any, takes what it prints, unless it was
    // sent to a file or a pipe.
    if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
        return;
    }
    SetConsoleOutputCP(CP_UTF8);
    const auto reach = [](std::FILE* stream, DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE && _fileno(stream) >= 0) {
            return true;
        }
        std::FILE* reopened = nullptr;
        return freopen_s(&reopened, "CONOUT$", "w", stream) == 0;
    };
    if (!reach(stdout, STD_OUTPUT_HANDLE) || !reach(stderr, STD_ERROR_HANDLE)) {
        return;
    }
    _setmode(_fileno(stdout), _O_BINARY);
}

bool isTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

namespace {
std::atomic<bool> interrupted{false};
} // namespace

const std::atomic<bool>& catchInterrupt() {
    // The console calls this on a thread of its own; a second Ctrl+C is
    // left to the system, which ends the program.
    SetConsoleCtrlHandler(
        [](DWORD event) -> BOOL {
            if (event != CTRL_C_EVENT || interrupted.exchange(true)) {
                return FALSE;
            }
            return TRUE;
        },
        TRUE);
    return interrupted;
}

} // namespace quandrelle::platform
