// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of operating_system.hpp over files in memory (see
// fake_operating_system.hpp), built into the crash tests in place of
// operating_system_unix.cpp.
#include "fake_operating_system.hpp"

#include "command_line/operating_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace quandrelle::fake {

namespace detail {

// The descriptor refers to its file by number, so it still reaches the same bytes after the name
// is renamed or removed. The path stays as it was at opening: a file opened as "a" and since
// renamed to "b" still logs its syncs and writes under "a".
struct Descriptor {
    int file;
    std::string path; // the name it was opened by
    bool reads;
    bool appends;
    // Kept here rather than with the file, so closing the descriptor also gives up its lock.
    int lock = 0; // 0 none, 1 shared, 2 exclusive
};

// The mutex guards every other field. Functions outside detail take it once on entry; the helpers
// in detail expect it held and must not take it again, as a std::mutex cannot be locked twice by
// one thread.
struct FileSystem {
    std::mutex mutex;
    // Between resets this only grows. Removing a name leaves the bytes in place, so the numbers in
    // open descriptors and in the log stay valid and are not reused.
    std::vector<std::string> bytes; // of each file ever made, by Operation::file
    std::map<std::string, int> names;
    std::map<int, Descriptor> open;
    // Not set back by reset: a descriptor number from before a reset is then unknown and gives
    // EBADF, instead of reaching one of the new files.
    int nextDescriptor = 100; // clear of the standard streams
    std::vector<Operation> log;
};

FileSystem& fileSystem() {
    static FileSystem system;
    return system;
}

// The descriptor fd, or nullptr with errno EBADF.
Descriptor* descriptor(FileSystem& system, int fd) {
    const auto found = system.open.find(fd);
    if (found == system.open.end()) {
        errno = EBADF;
        return nullptr;
    }
    return &found->second;
}

// Opening changes no file, so nothing is logged here.
int opened(FileSystem& system, int file, const std::string& path, bool reads, bool appends) {
    const int fd = system.nextDescriptor++;
    system.open.emplace(fd, Descriptor{file, path, reads, appends});
    return fd;
}

// The new file's number is the count of files before it: 0 on an empty disk, then 1. Callers first
// check that the name is free, since an existing name would be pointed at the new empty file.
int created(FileSystem& system, const std::string& path) {
    const int file = static_cast<int>(system.bytes.size());
    system.bytes.emplace_back();
    system.names[path] = file;
    system.log.push_back({Operation::Kind::Create, file, path, {}, 0, {}});
    return file;
}

} // namespace detail

// The starting files are numbered in order of their names and get no Create entries, so a replay
// of the log has to begin from these files and from names() taken before the first change.
void reset(const Files& files) {
    detail::FileSystem& system = detail::fileSystem();
    const std::scoped_lock lock(system.mutex);
    system.bytes.clear();
    system.names.clear();
    system.open.clear();
    system.log.clear();
    for (const auto& [path, bytes] : files) {
        system.names[path] = static_cast<int>(system.bytes.size());
        system.bytes.push_back(bytes);
    }
}

// Goes by the names, so a file that was removed or replaced does not appear though its bytes are
// still held.
Files files() {
    detail::FileSystem& system = detail::fileSystem();
    const std::scoped_lock lock(system.mutex);
    Files now;
    for (const auto& [path, file] : system.names) {
        now[path] = system.bytes[static_cast<std::size_t>(file)];
    }
    return now;
}

std::map<std::string, int> names() {
    detail::FileSystem& system = detail::fileSystem();
    const std::scoped_lock lock(system.mutex);
    return system.names;
}

// Returns a copy, which the caller can go on replaying while it resets the disk and runs again.
std::vector<Operation> log() {
    detail::FileSystem& system = detail::fileSystem();
    const std::scoped_lock lock(system.mutex);
    return system.log;
}

std::size_t openDescriptors() {
    detail::FileSystem& system = detail::fileSystem();
    const std::scoped_lock lock(system.mutex);
    return system.open.size();
}

} // namespace quandrelle::fake

namespace quandrelle::os {

using fake::Operation;
using fake::detail::descriptor;
using fake::detail::fileSystem;

void prepareStandardStreams() {}

bool isTerminal(int /*fd*/) {
    return false;
}

const std::atomic<int>& catchStopSignals(bool /*continueEnds*/) {
    static const std::atomic<int> never{0};
    return never;
}

// writeSome takes everything at once, so no write has to wait.
bool writesCanWait(int /*fd*/) {
    return false;
}

bool waitUntilWritable(int /*fd*/, int /*milliseconds*/) {
    return true;
}

// Both checks come before the change, so a refused write leaves neither bytes nor a log entry. The
// entry has its own copy of the data, which later truncations do not touch.
long writeSome(int fd, const char* data, std::size_t size) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const fake::detail::Descriptor* open = descriptor(system, fd);
    if (open == nullptr) {
        return -1;
    }
    if (!open->appends) {
        errno = EBADF;
        return -1;
    }
    system.bytes[static_cast<std::size_t>(open->file)].append(data, size);
    system.log.push_back(
        {Operation::Kind::Append, open->file, open->path, {}, 0, std::string(data, size)});
    return static_cast<long>(size);
}

std::size_t atomicWriteSize() {
    return 4096;
}

bool readerGone(int /*fd*/) {
    return false;
}

void endAsByBrokenPipe() {}

// An existing file keeps its bytes and logs nothing; only a missing one with `create` set adds a
// Create entry.
int openToAppend(const std::string& path, bool create) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const auto found = system.names.find(path);
    if (found == system.names.end() && !create) {
        errno = ENOENT;
        return -1;
    }
    const int file =
        found != system.names.end() ? found->second : fake::detail::created(system, path);
    return fake::detail::opened(system, file, path, false, true);
}

int openToReadAndAppend(const std::string& path, bool& created) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const auto found = system.names.find(path);
    created = found == system.names.end();
    const int file = created ? fake::detail::created(system, path) : found->second;
    return fake::detail::opened(system, file, path, true, true);
}

int openToRead(const std::string& path) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const auto found = system.names.find(path);
    if (found == system.names.end()) {
        errno = ENOENT;
        return -1;
    }
    return fake::detail::opened(system, found->second, path, true, false);
}

// Never waits. Two descriptors may both hold a shared lock on one file, but an exclusive request
// fails while another descriptor holds either kind. A descriptor's own lock is passed over, so it
// can go from shared to exclusive; a refusal leaves the lock it had.
bool lockFile(int fd, bool exclusive) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    fake::detail::Descriptor* open = descriptor(system, fd);
    if (open == nullptr) {
        return false;
    }
    for (const auto& [other, held] : system.open) {
        if (other != fd && held.file == open->file && held.lock != 0 &&
            (exclusive || held.lock == 2)) {
            errno = EWOULDBLOCK;
            return false;
        }
    }
    open->lock = exclusive ? 2 : 1;
    return true;
}

long readAt(int fd, std::uint64_t offset, char* data, std::size_t size) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const fake::detail::Descriptor* open = descriptor(system, fd);
    if (open == nullptr) {
        return -1;
    }
    if (!open->reads) {
        errno = EBADF;
        return -1;
    }
    const std::string& bytes = system.bytes[static_cast<std::size_t>(open->file)];
    // Reading at or past the end gives 0, and the subtraction below cannot wrap. Of 10 bytes, a
    // read of 4 at offset 8 gives 2.
    if (offset >= bytes.size()) {
        return 0;
    }
    const std::size_t count = std::min<std::size_t>(size, bytes.size() - offset);
    std::memcpy(data, bytes.data() + offset, count);
    return static_cast<long>(count);
}

bool sizeOfFile(int fd, std::uint64_t& size) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const fake::detail::Descriptor* open = descriptor(system, fd);
    if (open == nullptr) {
        return false;
    }
    size = system.bytes[static_cast<std::size_t>(open->file)].size();
    return true;
}

bool removeFile(const std::string& path) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const auto found = system.names.find(path);
    if (found == system.names.end()) {
        errno = ENOENT;
        return false;
    }
    // Logged before the erase, which makes `found` invalid.
    system.log.push_back({Operation::Kind::Remove, found->second, path, {}, 0, {}});
    system.names.erase(found);
    return true;
}

// The bytes in memory stay as they are; the log entry alone tells a replay that everything written
// to this file so far is durable.
bool syncFile(int fd) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const fake::detail::Descriptor* open = descriptor(system, fd);
    if (open == nullptr) {
        return false;
    }
    system.log.push_back({Operation::Kind::Sync, open->file, open->path, {}, 0, {}});
    return true;
}

bool truncateFile(int fd, std::uint64_t size) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const fake::detail::Descriptor* open = descriptor(system, fd);
    if (open == nullptr) {
        return false;
    }
    if (!open->appends) {
        errno = EINVAL; // as ftruncate of a descriptor not open for writing
        return false;
    }
    // Later writes go to the new end: "abcdef" cut to 1 and then given "xy" becomes "axy".
    system.bytes[static_cast<std::size_t>(open->file)].resize(size, '\0');
    system.log.push_back({Operation::Kind::Truncate, open->file, open->path, {}, size, {}});
    return true;
}

// An unknown descriptor is ignored. Closing is not logged and makes nothing durable.
void closeFile(int fd) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    system.open.erase(fd);
}

bool replaceFile(const std::string& from, const std::string& to) {
    auto& system = fileSystem();
    const std::scoped_lock lock(system.mutex);
    const auto found = system.names.find(from);
    if (found == system.names.end()) {
        errno = ENOENT;
        return false;
    }
    // Copied out because the erase invalidates `found`. A file that had the name `to` loses it but
    // keeps its number and bytes for descriptors still open on it.
    const int file = found->second;
    system.names.erase(found);
    system.names[to] = file;
    system.log.push_back({Operation::Kind::Rename, file, from, to, 0, {}});
    // A separate entry after the rename, so a power cut can fall between the two and leave either
    // the old names or the new. It is the one place that logs a folder sync: names created or
    // removed earlier become durable with it too.
    system.log.push_back({Operation::Kind::SyncFolder, -1, {}, {}, 0, {}});
    return true;
}

std::string errorText(int error) {
    return std::strerror(error);
}

int terminalColumns(int /*fd*/) {
    return 0;
}

std::atomic<bool>& catchTerminalResizes() {
    static std::atomic<bool> never{false};
    return never;
}

} // namespace quandrelle::os
