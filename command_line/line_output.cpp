// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_output.hpp"

#include "operating_system.hpp"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace quandrelle {

namespace {

// How long a write that waits for a reader goes on once a stop has come.
constexpr int kPatienceAfterStopMs = 100;
// How often a waiting write looks at the stop.
constexpr int kWaitSliceMs = 20;
// How long writes wait after a signal of holdAfter: far more than the
// watcher of os::catchStopSignals needs to tell an end from a continue (a
// beat of 20 ms), on a busy machine too.
constexpr std::chrono::milliseconds kHold{200};
// The most a terminal is given at once after holdAfter. Linux gives the
// writer of a pseudo-terminal room in steps of 256 bytes, so that one that
// may be written takes that much whole; a longer write into less room puts
// in part of a line and waits for the rest, under mpirun until its SIGTERM.
// Open MPI gives each rank's standard output a pseudo-terminal.
constexpr std::size_t kMostToATerminal = 256;

std::string withoutCarriageReturns(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (const char c : text) {
        if (c != '\r') {
            lines += c;
        }
    }
    return lines;
}

// How much of `bytes` goes in one write of at most `most`: whole lines,
// unless the first is longer.
std::size_t wholeLines(std::string_view bytes, std::size_t most) {
    if (bytes.size() <= most) {
        return bytes.size();
    }
    const std::size_t lineEnd = bytes.rfind('\n', most - 1);
    return lineEnd == std::string_view::npos ? most : lineEnd + 1;
}

} // namespace

LineOutput::LineOutput(int fd, const std::atomic<int>& stop)
    : fd_(fd), stop_(stop), canWait_(os::writesCanWait(fd)), mostAtOnce_(os::atomicWriteSize()) {}

void LineOutput::holdAfter(std::atomic<bool>& signalled) {
    signalled_ = &signalled;
    if (os::isTerminal(fd_)) {
        mostAtOnce_ = std::min(mostAtOnce_, kMostToATerminal);
    }
}

bool LineOutput::write(std::string_view text) {
    if (!good()) {
        return false;
    }
    const std::string lines = withoutCarriageReturns(text);
    return writeAll(lines, false);
}

bool LineOutput::writeLast(std::string_view text) {
    if (error_ != 0) {
        return false;
    }
    const std::string lines = withoutCarriageReturns(text);
    return writeAll(lines, true);
}

bool LineOutput::held() {
    if (signalled_ == nullptr) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    if (signalled_->exchange(false)) {
        heldUntil_ = now + kHold;
    }
    return now < heldUntil_;
}

bool LineOutput::mayWrite(bool last, int& waitedAfterStop) {
    for (;;) {
        const bool holding = !last && held();
        if (holding && stop_.load() != 0) {
            return false;
        }
        if (holding) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
        } else if (os::waitUntilWritable(fd_, kWaitSliceMs)) {
            return true;
        } else if (stop_.load() != 0 && (waitedAfterStop += kWaitSliceMs) > kPatienceAfterStopMs) {
            return false;
        }
    }
}

bool LineOutput::writeAll(std::string_view text, bool last) {
    int waitedAfterStop = 0;
    for (std::size_t done = 0; done < text.size();) {
        std::size_t piece = text.size() - done;
        if (canWait_) {
            // A pipe or a terminal may take nothing for as long as its
            // reader pleases: wait in slices, so that a stop is seen, and
            // then write no more whole lines than it takes without waiting.
            if (!mayWrite(last, waitedAfterStop)) {
                gaveUp_ = true;
                if (!last) {
                    const std::size_t lineEnd =
                        done == 0 ? std::string_view::npos : text.rfind('\n', done - 1);
                    notWritten_ = text.substr(lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
                }
                return false;
            }
            piece = wholeLines(text.substr(done), mostAtOnce_);
        }
        const long written = os::writeSome(fd_, text.data() + done, piece);
        if (written < 0) {
            if (errno == EINTR) {
                continue; // a signal came; the loop above looks at the stop
            }
            error_ = errno;
            return false;
        }
        done += static_cast<std::size_t>(written);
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
