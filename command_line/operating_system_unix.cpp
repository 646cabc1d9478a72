// SPDX-License-Identifier: GPL-3.0-or-later
#include "operating_system.hpp"

#include <cerrno>
#include <clocale>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quandrelle::os {

void prepareStandardStreams() {
    // Opened read-only, a stream that was closed refuses every write with
    // EBADF, as a closed one does; the lowest free number is the one that
    // was closed.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
    }
    // Only the categories of messages and characters: numbers are written
    // the program's own way, whatever the locale.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
}

bool isTerminal(int fd) {
    return isatty(fd) != 0;
}

namespace {

std::atomic<int> stopStatus{0};
std::atomic<bool> suspended{false};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onStopSignal(int signal) {
    int none = 0;
    stopStatus.compare_exchange_strong(none, 128 + signal);
}

// Ctrl+Z: noted, then the stop it asks for.
void onTerminalStop(int /*signal*/) {
    suspended = true;
    raise(SIGSTOP);
}

void onContinue(int /*signal*/) {
    if (!suspended.exchange(false)) {
        onStopSignal(SIGINT);
    }
}

} // namespace

const std::atomic<int>& catchStopSignals(bool continueEnds) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write that waits for a reader returns, so that the
    // program can end even while nobody reads what it writes.
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    if (continueEnds) {
        action.sa_flags = SA_RESTART;
        action.sa_handler = onTerminalStop;
        sigaction(SIGTSTP, &action, nullptr);
        action.sa_handler = onContinue;
        sigaction(SIGCONT, &action, nullptr);
    }
    return stopStatus;
}

bool writesCanWait(int fd) {
    struct stat status {};
    return fstat(fd, &status) != 0 || !S_ISREG(status.st_mode);
}

bool waitUntilWritable(int fd, int milliseconds) {
    pollfd watched{fd, POLLOUT, 0};
    return poll(&watched, 1, milliseconds) > 0;
}

long writeSome(int fd, const char* data, std::size_t size) {
    return static_cast<long>(write(fd, data, size));
}

std::size_t atomicWriteSize() {
    return PIPE_BUF;
}

bool readerGone(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
        return false;
    }
    // A pipe without a reader reports an error to its writer, a socket a
    // hang-up, without anything being written.
    pollfd watched{fd, POLLOUT, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLERR | POLLHUP)) != 0;
}

void endAsByBrokenPipe() {
    raise(SIGPIPE);
}

int openToAppend(const std::string& path, bool create) {
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
}

bool syncFile(int fd) {
    return fsync(fd) == 0;
}

bool truncateFile(int fd, std::uint64_t size) {
    return ftruncate(fd, static_cast<off_t>(size)) == 0;
}

void closeFile(int fd) {
    close(fd);
}

bool replaceFile(const std::string& from, const std::string& to) {
    if (rename(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    // The new name is durable once the folder that holds it is.
    const std::size_t slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : to.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
}

std::string errorText(int error) {
    return std::strerror(error);
}

} // namespace quandrelle::os
