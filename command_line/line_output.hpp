// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the command line's lines go (standard output or a file), with every
// write checked, as a good Unix tool does: the first that fails is kept with
// its cause, and nothing more is written. A reader that went away is noticed
// without writing, and a stop (Ctrl+C) ends a write that waits for a reader
// who does not read. To a pipe or a terminal each write is of whole lines
// where they fit in one, which a pipe takes whole or not at all: whatever a
// stop leaves unwritten, what the reader got ends with a whole line.

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace quandrelle {

class LineOutput {
public:
    // Writes to fd; `stop` is the flag of os::catchStopSignals() or any
    // other that a stop sets.
    LineOutput(int fd, const std::atomic<int>& stop);

    // Writes the text, the window's CR LF as LF; false once a write has
    // failed, or was given up because a stop came while the reader took
    // nothing for a tenth of a second.
    bool write(std::string_view text);

    // For a reader that may stop reading when a stop comes (mpirun, which
    // then reads nothing more until its processes are gone): `signalled` is
    // a flag that a signal handler sets where a stop may follow at once
    // (SIGCONT). For a while after it no write to a pipe or a terminal
    // begins, and a stop that comes meanwhile gives up the write at once,
    // so that the room the reader left is kept for writeLast. And no write
    // to a terminal is longer than the room it surely has once it may be
    // written (mpirun's pseudo-terminal): none waits with part of a line in.
    void holdAfter(std::atomic<bool>& signalled);

    // After a stop: writes the text, the last line, in one write where the
    // reader has room for it within a tenth of a second, also where a write
    // was given up; whether it went through.
    bool writeLast(std::string_view text);

    // Whether fd is a pipe whose reader went away. Where it did, the
    // program ends here by SIGPIPE as a write would end it; where SIGPIPE is
    // ignored, it counts as a failed write.
    bool readerGone();

    // Whether every write so far went through.
    [[nodiscard]] bool good() const { return error_ == 0 && !gaveUp_; }
    // Whether a write was given up for a stop (and none failed).
    [[nodiscard]] bool gaveUp() const { return error_ == 0 && gaveUp_; }
    // The text of the write given up, from the first of its lines that did
    // not go out whole; empty where none was.
    [[nodiscard]] std::string_view notWritten() const { return notWritten_; }
    // The errno of the write that failed, or 0.
    [[nodiscard]] int error() const { return error_; }
    [[nodiscard]] int fd() const { return fd_; }

private:
    using Clock = std::chrono::steady_clock;

    bool writeAll(std::string_view text, bool last);
    // Waits until fd takes a write; false where a stop gives the write up.
    bool mayWrite(bool last, int& waitedAfterStop);
    // Whether a signal of holdAfter asks writes to wait now.
    bool held();

    int fd_;
    const std::atomic<int>& stop_;
    bool canWait_;
    std::size_t mostAtOnce_;
    std::atomic<bool>* signalled_ = nullptr;
    Clock::time_point heldUntil_{};
    int error_ = 0;
    bool gaveUp_ = false;
    std::string notWritten_;
};

} // namespace quandrelle
