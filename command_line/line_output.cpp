// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_output.hpp"

#include "operating_system.hpp"

#include <algorithm>
#include <cerrno>
#include <string>

namespace quandrelle {

namespace {

// How long a write that waits for a reader goes on once a stop has come.
constexpr int kPatienceAfterStopMs = 100;
// How often a waiting write looks at the stop.
constexpr int kWaitSliceMs = 20;

} // namespace

LineOutput::LineOutput(int fd, const std::atomic<int>& stop)
    : fd_(fd), stop_(stop), canWait_(os::writesCanWait(fd)) {}

bool LineOutput::write(std::string_view text) {
    if (!good()) {
        return false;
    }
    std::string lines;
    lines.reserve(text.size());
    for (const char c : text) {
        if (c != '\r') {
            lines += c;
        }
    }
    return writeAll(lines);
}

bool LineOutput::writeAll(std::string_view bytes) {
    int waitedAfterStop = 0;
    while (!bytes.empty()) {
        std::size_t piece = bytes.size();
        if (canWait_) {
            // A pipe or a terminal may take nothing for as long as its
            // reader pleases: wait in slices, so that a stop is seen, and
            // then write no more than it takes without waiting.
            while (!os::waitUntilWritable(fd_, kWaitSliceMs)) {
                if (stop_.load() != 0 && (waitedAfterStop += kWaitSliceMs) > kPatienceAfterStopMs) {
                    gaveUp_ = true;
                    return false;
                }
            }
            piece = std::min(piece, os::atomicWriteSize());
        }
        const long written = os::writeSome(fd_, bytes.data(), piece);
        if (written < 0) {
            if (errno == EINTR) {
                continue; // a signal came; the loop above looks at the stop
            }
            error_ = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool LineOutput::readerGone() {
    if (!good() || !os::readerGone(fd_)) {
        return false;
    }
    os::endAsByBrokenPipe();
    error_ = EPIPE;
    return true;
}

} // namespace quandrelle
