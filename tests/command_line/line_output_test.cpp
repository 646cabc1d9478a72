// SPDX-License-Identifier: GPL-3.0-or-later
// Where the command line's lines go: all of them, with LF line ends; after
// the first write that fails, nothing more; and no endless wait for a reader
// who does not read once a stop has come. POSIX pipes and devices.
#include "command_line/line_output.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace quandrelle {
namespace {

const std::atomic<int> notStopped{0};

// While it lives, SIGPIPE is ignored, as a parent may have it: a write to a
// pipe without a reader then fails with EPIPE rather than ending the tests.
class BrokenPipesIgnored {
public:
    BrokenPipesIgnored() : before_(std::signal(SIGPIPE, SIG_IGN)) {}
    BrokenPipesIgnored(const BrokenPipesIgnored&) = delete;
    BrokenPipesIgnored& operator=(const BrokenPipesIgnored&) = delete;
    ~BrokenPipesIgnored() { std::signal(SIGPIPE, before_); }

private:
    void (*before_)(int);
};

class Pipe {
public:
    Pipe() {
        int ends[2];
        if (pipe(ends) == 0) {
            reader = ends[0];
            writer = ends[1];
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        closeReader();
        closeWriter();
    }
    void closeReader() { closeEnd(reader); }
    void closeWriter() { closeEnd(writer); }

    int reader = -1;
    int writer = -1;

private:
    static void closeEnd(int& end) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }
};

// Everything read from fd until its writers closed it.
std::string readToTheEnd(int fd) {
    std::string text;
    char piece[4096];
    for (ssize_t read = 0; (read = ::read(fd, piece, sizeof piece)) > 0;) {
        text.append(piece, static_cast<std::size_t>(read));
    }
    return text;
}

// The text as a reader should get it: every CR LF an LF.
std::string withLineFeeds(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") != 0) {
            lines += text[i];
        }
    }
    return lines;
}

// Far more than a pipe holds, so that writing it waits for the reader.
std::string manyLines() {
    std::string lines;
    for (int n = 0; n < 50'000; ++n) {
        lines += std::to_string(n) + " 1234567890\r\n";
    }
    return lines;
}

TEST(LineOutput, ReaderGetsEveryLineWithLineFeeds) {
    const std::vector<std::vector<std::string>> cases = {
        {"7\r\n"},
        {"2\r\n3\r\n", "\r\n", "5\r\n"},
        {"a line with no end yet, ", "ended later\r\n"},
        {""},
        {manyLines(), "\r\nand one more\r\n"},
    };
    for (const std::vector<std::string>& writes : cases) {
        SCOPED_TRACE(writes.front().substr(0, 20));
        Pipe pipe;
        ASSERT_GE(pipe.writer, 0);
        auto read = std::async(std::launch::async, readToTheEnd, pipe.reader);
        std::string expected;
        {
            LineOutput out(pipe.writer, notStopped);
            for (const std::string& text : writes) {
                EXPECT_TRUE(out.write(text));
                expected += withLineFeeds(text);
            }
            EXPECT_TRUE(out.good());
            EXPECT_EQ(out.error(), 0);
        }
        pipe.closeWriter();
        EXPECT_EQ(read.get(), expected);
    }
}

struct Failure {
    const char* where;
    // Opens what a write to fails, and the errno it fails with.
    std::function<int()> open;
    int error;
};

// The first failure is kept with its cause; after it, nothing more is
// written, not even where a write would now go through.
TEST(LineOutput, WritesNothingAfterTheFirstFailure) {
    const BrokenPipesIgnored ignored;
    Pipe unread;
    unread.closeReader();
    const std::vector<Failure> failures = {
        {"a full disk", [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); }, ENOSPC},
        {"a pipe without a reader", [&] { return dup(unread.writer); }, EPIPE},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.where);
        const int fd = failure.open();
        ASSERT_GE(fd, 0) << std::strerror(errno);
        LineOutput out(fd, notStopped);
        EXPECT_FALSE(out.write("1\r\n"));
        EXPECT_FALSE(out.good());
        EXPECT_EQ(out.error(), failure.error) << std::strerror(out.error());
        // The same descriptor now a pipe that takes every write.
        Pipe working;
        ASSERT_EQ(dup2(working.writer, fd), fd);
        EXPECT_FALSE(out.write("2\r\n"));
        EXPECT_FALSE(out.readerGone());
        EXPECT_EQ(out.error(), failure.error) << std::strerror(out.error());
        close(fd);
        working.closeWriter();
        EXPECT_EQ(readToTheEnd(working.reader), "");
    }
}

// Without a write: a pipe whose reader went away, and nothing else. (With
// SIGPIPE ignored the program cannot end by it, and counts a failed write.)
TEST(LineOutput, NoticesAReaderThatWentAway) {
    const BrokenPipesIgnored ignored;
    struct Output {
        const char* what;
        bool readerGoes;
    };
    for (const Output output :
         {Output{"a pipe being read", false}, Output{"a pipe whose reader went away", true}}) {
        SCOPED_TRACE(output.what);
        Pipe pipe;
        ASSERT_GE(pipe.writer, 0);
        if (output.readerGoes) {
            pipe.closeReader();
        }
        LineOutput out(pipe.writer, notStopped);
        EXPECT_EQ(out.readerGone(), output.readerGoes);
        EXPECT_EQ(out.good(), !output.readerGoes);
        EXPECT_EQ(out.error(), output.readerGoes ? EPIPE : 0);
        EXPECT_EQ(out.write("1\r\n"), !output.readerGoes);
        if (!output.readerGoes) {
            pipe.closeWriter();
            EXPECT_EQ(readToTheEnd(pipe.reader), "1\n");
        }
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    LineOutput out(fileno(file), notStopped);
    EXPECT_FALSE(out.readerGone()) << "a file";
    EXPECT_TRUE(out.good());
    std::fclose(file);
}

// Fills the pipe until it takes nothing more without waiting; how many
// bytes it then holds.
std::size_t fill(int writer) {
    const int flags = fcntl(writer, F_GETFL);
    fcntl(writer, F_SETFL, flags | O_NONBLOCK);
    const std::string page(4096, '.');
    std::size_t held = 0;
    for (ssize_t written = 0; (written = write(writer, page.data(), page.size())) > 0;) {
        held += static_cast<std::size_t>(written);
    }
    fcntl(writer, F_SETFL, flags);
    return held;
}

// The next `size` bytes read from fd.
std::string readSome(int fd, std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t got = 0; got < size;) {
        const ssize_t read = ::read(fd, text.data() + got, size - got);
        if (read <= 0) {
            text.resize(got);
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return text;
}

// A write into a full pipe waits for the reader as long as he pleases, but
// gives up soon after a stop rather than wait for him.
TEST(LineOutput, AStopEndsAWriteThatNobodyTakes) {
    const BrokenPipesIgnored ignored;
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "a stop comes" : "the reader reads");
        Pipe pipe;
        ASSERT_GE(pipe.writer, 0);
        const std::size_t held = fill(pipe.writer);
        ASSERT_GT(held, 0U);
        std::atomic<int> stop{0};
        LineOutput out(pipe.writer, stop);
        auto written = std::async(std::launch::async, [&] { return out.write("last\r\n"); });
        // Long enough for the write to be waiting, which it must be.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(written.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << "returned while nobody read";
        if (stopped) {
            stop = 130;
        } else {
            EXPECT_EQ(readSome(pipe.reader, held + 5), std::string(held, '.') + "last\n");
        }
        // Far longer than the patience after a stop.
        const bool ended = written.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "the write still waits";
        if (!ended) {
            pipe.closeReader(); // so that it ends after all, with EPIPE
        }
        EXPECT_EQ(written.get(), !stopped);
        EXPECT_EQ(out.good(), !stopped);
        EXPECT_EQ(out.error(), 0) << std::strerror(out.error());
    }
}

} // namespace
} // namespace quandrelle
