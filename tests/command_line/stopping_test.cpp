// SPDX-License-Identifier: GPL-3.0-or-later
// How a search ends when its output fails, its reader goes away or does not
// read: at once, and with the cause kept. POSIX pipes and devices.
#include "command_line/report_and_search.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quandrelle {
namespace {

const std::atomic<int> notStopped{0};

// The first write that fails ends the search, however much is left, and
// the output keeps the cause.
TEST(CommandLine, SearchEndsAtTheFirstFailedWrite) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    LineOutput out(full, notStopped);
    // The primes up to 10^12 would take minutes; the first flush fails.
    EXPECT_EQ(searchToOutput({0, 1, 2, 1'000'000'000'000}, out, nullptr, notStopped, 2), 1);
    EXPECT_EQ(out.error(), ENOSPC);
    close(full);
}

// A pipe that nobody reads any more is noticed without a write: a search
// with no hit due ends at once. (Here SIGPIPE is ignored, as a parent may
// have it, so the program cannot end by it and counts a failed write.)
TEST(CommandLine, SearchNoticesThatItsReaderWentAway) {
    const auto before = signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    LineOutput out(ends[1], notStopped);
    // No 3-perfect number lies between 10^12 and 10^14, and sieving them
    // would take hours.
    EXPECT_EQ(
        searchToOutput({2, 0, 1'000'000'000'000, 100'000'000'000'000}, out, nullptr, notStopped, 2),
        1);
    EXPECT_EQ(out.error(), EPIPE);
    close(ends[1]);
    signal(SIGPIPE, before);
}

// A stop ends the search even while its write waits on a pipe that nobody
// reads, which the lines of the primes soon fill.
TEST(CommandLine, StopEndsASearchWhoseReaderDoesNotRead) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::atomic<int> stop{0};
    LineOutput out(ends[1], stop);
    std::thread stopper([&] {
        // Once the pipe is full: what it holds stays the same for half a
        // second, while the search waits for room.
        int held = 0;
        for (int same = 0; same < 5;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            int now = 0;
            ioctl(ends[0], FIONREAD, &now);
            same = now > 0 && now == held ? same + 1 : 0;
            held = now;
        }
        stop = 130;
    });
    EXPECT_EQ(searchToOutput({0, 1, 2, 1'000'000'000}, out, nullptr, stop, 2), 130);
    EXPECT_FALSE(out.good());
    EXPECT_EQ(out.error(), 0) << std::strerror(out.error());
    stopper.join();
    close(ends[0]);
    close(ends[1]);
}

} // namespace
} // namespace quandrelle
