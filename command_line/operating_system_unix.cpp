// SPDX-License-Identifier: GPL-3.0-or-later
#include "operating_system.hpp"

#include "error_text.hpp"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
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
std::atomic<bool> continued{false};
std::atomic<bool> continuedForWriters{false};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onStopSignal(int signal) {
    int none = 0;
    stopStatus.compare_exchange_strong(none, 128 + signal);
}

void onContinue(int /*signal*/) {
    continued = true;
    continuedForWriters = true;
}

// A SIGCONT continues a process that was stopped (SIGSTOP, Ctrl+Z, a
// scheduler's suspend) or, without a stop before it, is how mpirun begins to
// end its processes: it sends SIGCONT, and SIGTERM only a second later. A
// thread that wakes every few milliseconds tells the two apart by the gap
// that a stop leaves in its waking.
constexpr std::chrono::milliseconds kBeat{20};
// A longer gap is a stop: far more than a busy machine delays a thread that
// wakes, and as short a suspend as anyone makes.
constexpr std::chrono::milliseconds kStoppedGap{150};
// A SIGCONT this soon after a gap ended continues it.
constexpr std::chrono::milliseconds kContinuedWithin{250};

[[noreturn]] void watchContinues() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::time_point gapEnded{};
    for (;;) {
        std::this_thread::sleep_for(kBeat);
        const Clock::time_point now = Clock::now();
        if (now - last > kStoppedGap) {
            gapEnded = now;
        }
        last = now;
        if (continued.exchange(false) && now - gapEnded > kContinuedWithin) {
            onStopSignal(SIGINT);
        }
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
        action.sa_handler = onContinue;
        sigaction(SIGCONT, &action, nullptr);
        std::thread(watchContinues).detach();
    }
    return stopStatus;
}

std::atomic<bool>& continueSignals() {
    return continuedForWriters;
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

int openToReadAndAppend(const std::string& path, bool& created) {
    // Made here or found: only O_EXCL tells which, so that a run that then
    // refuses removes only the file it made.
    const int flags = O_RDWR | O_APPEND | O_CLOEXEC;
    int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
        fd = open(path.c_str(), flags);
    }
    return fd;
}

int openToRead(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

bool lockFile(int fd, bool exclusive) {
    // An open file description's lock, where Linux has it: a POSIX lock would
    // be lost as soon as the process closed any other descriptor of the file.
    // NFS carries both to the server's lock service.
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    const int command = F_OFD_SETLK;
#else
    const int command = F_SETLK;
#endif
    if (fcntl(fd, command, &lock) == 0) {
        return true;
    }
    if (errno == EACCES || errno == EAGAIN) {
        errno = EWOULDBLOCK;
    }
    return false;
}

long readAt(int fd, std::uint64_t offset, char* data, std::size_t size) {
    for (;;) {
        const ssize_t read = pread(fd, data, size, static_cast<off_t>(offset));
        if (read >= 0 || errno != EINTR) {
            return static_cast<long>(read);
        }
    }
}

bool sizeOfFile(int fd, std::uint64_t& size) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

bool removeFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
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
    const char* known = knownErrorText(error);
    return known != nullptr ? known : std::strerror(error);
}

int terminalColumns(int fd) {
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

namespace {

std::atomic<bool> terminalResized{false};

void onTerminalResize(int /*signal*/) {
    terminalResized = true;
}

} // namespace

std::atomic<bool>& catchTerminalResizes() {
    struct sigaction action {};
    action.sa_handler = onTerminalResize;
    sigemptyset(&action.sa_mask);
    // A resize is no reason to cut a write or a read short.
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
    return terminalResized;
}

} // namespace quandrelle::os
