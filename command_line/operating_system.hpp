// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line needs of the system it runs on, one file each:
// operating_system_unix.cpp and operating_system_windows.cpp. Nothing here
// uses Qt, so that a program without a window can use it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quandrelle::os {

// Once, before the command line writes anything: standard streams that the
// caller closed are opened again on a device that takes no write, so that
// writing to a closed standard output still fails as it should while no
// file the program opens takes its place; the system's messages speak the
// user's language; on Windows, what is printed reaches the console the
// program was started from, unless it was sent to a file or a pipe, and
// lines end in LF as everywhere else.
void prepareStandardStreams();

// Whether the file descriptor is a terminal, where a person watches.
bool isTerminal(int fd);

// From now on the first Ctrl+C, SIGTERM or SIGHUP (on Windows Ctrl+C or
// Ctrl+Break) no longer ends the program but sets this to the exit status
// that conventionally reports it: 130, 143, 129. A second one ends the
// program as usual. A signal also interrupts a write that waits for room.
//
// Where `continueEnds` says so, so does a SIGCONT that comes without a stop
// before it (status 130): that is how mpirun begins to end its processes
// when it gets Ctrl+C, a second before it sends SIGTERM. A process that was
// stopped (SIGSTOP, Ctrl+Z, a scheduler's suspend) goes on when continued.
const std::atomic<int>& catchStopSignals(bool continueEnds = false);

// Set by every SIGCONT once catchStopSignals(true) has been called, for a
// writer to hold its writes until the SIGCONT has been told apart (see
// LineOutput::holdAfter); whoever looks clears it. Windows has no SIGCONT:
// there it stays false.
std::atomic<bool>& continueSignals();

// Whether a write to fd can wait for a reader (a pipe, a socket, a
// terminal) rather than go straight to a disk.
bool writesCanWait(int fd);

// Waits up to `milliseconds` until fd takes at least PIPE_BUF bytes without
// waiting, or reports an error; whether it does.
bool waitUntilWritable(int fd, int milliseconds);

// Writes up to `size` bytes; how many it wrote, or −1 with errno set (EINTR
// where a signal came first).
long writeSome(int fd, const char* data, std::size_t size);

// The most a write to a pipe takes at once when the pipe has room.
std::size_t atomicWriteSize();

// Whether fd is a pipe or a socket whose reader has gone.
bool readerGone(int fd);

// Ends the program as a write to a pipe without a reader does, by SIGPIPE
// (status 141 in a shell), so that `| head` ends a search quietly; returns
// where SIGPIPE is ignored.
void endAsByBrokenPipe();

// Files that must outlive a crash: written at their end, then made durable.
// Every read and write of such a file goes through these functions, so that a
// test can stand in for them and see what a power cut would leave.
// Opens `path` to append to it (creating it where `create` says so), or
// returns −1 with errno set.
int openToAppend(const std::string& path, bool create);
// Opens `path` to read it and append to it, creating it where it is not there
// (`created` then says so), or to read it only; −1 with errno set where it
// cannot (ENOENT where it is not there and is not to be made).
int openToReadAndAppend(const std::string& path, bool& created);
int openToRead(const std::string& path);
// Takes the lock that marks the file as being written (`exclusive`) or read
// by this process until it closes fd, without waiting; whether it got it,
// with errno EWOULDBLOCK where another process holds a lock that excludes it.
// The lock is advisory: it keeps out the programs that ask for it.
bool lockFile(int fd, bool exclusive);
// Reads up to `size` bytes from `offset` on; how many it read (0 at the end),
// or −1 with errno set.
long readAt(int fd, std::uint64_t offset, char* data, std::size_t size);
// The file's size; whether it could be found.
bool sizeOfFile(int fd, std::uint64_t& size);
// Removes the file `path`; whether it could.
bool removeFile(const std::string& path);
// Makes what was written to fd durable (fsync); whether it could.
bool syncFile(int fd);
// Cuts the file to `size` bytes.
bool truncateFile(int fd, std::uint64_t size);
void closeFile(int fd);
// Puts the file `from` in place of `to` in one step, so that `to` is either
// the old file or the new one whatever happens, and makes that durable.
bool replaceFile(const std::string& from, const std::string& to);

// The system's words for an errno value.
std::string errorText(int error);

// How many columns wide the terminal on fd is, or 0 where fd is no
// terminal or the terminal does not say.
int terminalColumns(int fd);

// From now on a change of the terminal's size (SIGWINCH) sets this flag,
// for whoever draws on the terminal to clear once it has asked for the new
// width. Windows sends no such signal: there the flag stays false.
std::atomic<bool>& catchTerminalResizes();

} // namespace quandrelle::os
