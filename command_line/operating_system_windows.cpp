// SPDX-License-Identifier: GPL-3.0-or-later
#include "operating_system.hpp"

#include "error_text.hpp"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <mutex>
#include <sys/stat.h>

namespace quandrelle::os {

void prepareStandardStreams() {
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

bool isTerminal(int fd) {
    return _isatty(fd) != 0;
}

namespace {
std::atomic<int> stopStatus{0};
} // namespace

const std::atomic<int>& catchStopSignals(bool /*continueEnds*/) {
    // The console calls this on a thread of its own; a second Ctrl+C is
    // left to the system, which ends the program.
    SetConsoleCtrlHandler(
        [](DWORD event) -> BOOL {
            if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
                return FALSE;
            }
            int none = 0;
            return stopStatus.compare_exchange_strong(none, 130) ? TRUE : FALSE;
        },
        TRUE);
    return stopStatus;
}

bool writesCanWait(int /*fd*/) {
    return false; // a write to a pipe here is not interrupted by Ctrl+C
}

bool waitUntilWritable(int /*fd*/, int /*milliseconds*/) {
    return true;
}

long writeSome(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}

std::size_t atomicWriteSize() {
    return 4096;
}

bool readerGone(int /*fd*/) {
    return false; // a write finds out
}

void endAsByBrokenPipe() {}

int openToAppend(const std::string& path, bool create) {
    return _open(path.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY | (create ? _O_CREAT : 0),
                 _S_IREAD | _S_IWRITE);
}

int openToReadAndAppend(const std::string& path, bool& created) {
    const int flags = _O_RDWR | _O_APPEND | _O_BINARY | _O_NOINHERIT;
    int fd = _open(path.c_str(), flags | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
        fd = _open(path.c_str(), flags);
    }
    return fd;
}

int openToRead(const std::string& path) {
    return _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool lockFile(int fd, bool exclusive) {
    // Windows' locks keep every other handle from the bytes they cover, this
    // program's own among them: the lock covers one byte far beyond any
    // file's end, which nothing reads or writes.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED where{};
    where.OffsetHigh = 0x40000000;
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (handle != INVALID_HANDLE_VALUE && LockFileEx(handle, flags, 0, 1, 0, &where) != 0) {
        return true;
    }
    errno = EWOULDBLOCK;
    return false;
}

long readAt(int fd, std::uint64_t offset, char* data, std::size_t size) {
    // A seek and a read, which threads that read one file at once must not
    // interleave: Windows' C library has no pread.
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    if (_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) {
        return -1;
    }
    return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1U << 30U)));
}

bool sizeOfFile(int fd, std::uint64_t& size) {
    const long long length = _filelengthi64(fd);
    if (length < 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(length);
    return true;
}

bool removeFile(const std::string& path) {
    return _unlink(path.c_str()) == 0;
}

bool syncFile(int fd) {
    return _commit(fd) == 0;
}

bool truncateFile(int fd, std::uint64_t size) {
    return _chsize_s(fd, static_cast<long long>(size)) == 0;
}

void closeFile(int fd) {
    _close(fd);
}

bool replaceFile(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0) {
        errno = EACCES;
        return false;
    }
    return true;
}

std::string errorText(int error) {
    if (const char* known = knownErrorText(error)) {
        return known;
    }
    char text[256];
    strerror_s(text, sizeof text, error);
    return text;
}

int terminalColumns(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (handle == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(handle, &console) == 0) {
        return 0;
    }
    // The window's width, not the buffer's: what is wider than the window
    // is out of sight.
    return console.srWindow.Right - console.srWindow.Left + 1;
}

std::atomic<bool>& continueSignals() {
    static std::atomic<bool> never{false};
    return never;
}

std::atomic<bool>& catchTerminalResizes() {
    // The width is asked at every drawing; a resize has nothing to announce.
    static std::atomic<bool> never{false};
    return never;
}

} // namespace quandrelle::os
