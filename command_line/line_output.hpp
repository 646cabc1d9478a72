// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the command line's lines go (standard output or a file), with every
// write checked, as a good Unix tool does: the first that fails is kept with
// its cause, and nothing more is written. A reader that went away is noticed
// without writing, and a stop (Ctrl+C) ends a write that waits for a reader
// who does not read.

#include <atomic>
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

    // Whether fd is a pipe whose reader went away. Where it did, the
    // program ends here by SIGPIPE as a write would end it; where SIGPIPE is
    // ignored, it counts as a failed write.
    bool readerGone();

    // Whether every write so far went through.
    [[nodiscard]] bool good() const { return error_ == 0 && !gaveUp_; }
    // The errno of the write that failed, or 0.
    [[nodiscard]] int error() const { return error_; }
    [[nodiscard]] int fd() const { return fd_; }

private:
    bool writeAll(std::string_view bytes);

    int fd_;
    const std::atomic<int>& stop_;
    bool canWait_;
    int error_ = 0;
    bool gaveUp_ = false;
};

} // namespace quandrelle
