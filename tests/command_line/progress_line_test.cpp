// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line: what it says, and that it stays on one row of the
// terminal whatever the terminal's width, so that drawing it over itself
// never leaves rows behind.
#include "command_line/progress_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#ifndef _WIN32
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace quandrelle {
namespace {

struct Moment {
    std::uint64_t done;
    std::uint64_t count;
    std::uint64_t measured;
    double seconds;
    // The whole line, worked out by hand.
    std::string line;
};

// On a terminal wide enough the whole line; on a narrower one its start, one
// column short of the edge, and never a second row.
TEST(ProgressLine, SaysHowFarOnOneRowOfAnyWidth) {
    const std::vector<Moment> moments = {
        // 10^8 numbers in 4 s: 25 million a second, 40 s for the rest.
        {0, 1'000'000'000, 100'000'000, 4, "  0,0 %  25 Mio. Zahlen/s  noch 0:40"},
        // 10^16 / 358·10^6 = 27,932,960.9 s, rounded up.
        {0, 10'000'000'000'000'000, 3'580'000'000, 10,
         "  0,0 %  358 Mio. Zahlen/s  noch 7759:09:21"},
        {0, 3'600'000'000, 3'000'000, 3, "  0,0 %  1 Mio. Zahlen/s  noch 1:00:00"},
        {0, 3'599'000'000, 3'000'000, 3, "  0,0 %  1 Mio. Zahlen/s  noch 59:59"},
        // The time left from 3 s of measuring on, not before.
        {500'000'000, 1'000'000'000, 500'000'000, 3, " 50,0 %  167 Mio. Zahlen/s  noch 0:03"},
        {420, 1000, 420, 2.999, " 42,0 %"},
        {420, 1000, 420, 0, " 42,0 %"},
        // Nothing measured yet tells no speed, however long it took.
        {420, 1000, 0, 10, " 42,0 %"},
        // Tenths of a per cent cut off, not rounded: 100 only when done.
        {1, 3, 1, 1, " 33,3 %"},
        {999'999, 1'000'000, 999'999, 2, " 99,9 %"},
        {5'000'000'000'000'000, 10'000'000'000'000'000, 1, 1, " 50,0 %"},
        {1000, 1000, 1000, 5, "100,0 %  0 Mio. Zahlen/s  noch 0:00"},
    };
    for (const Moment& m : moments) {
        for (const int columns : {10, 20, 40, 80, 200}) {
            SCOPED_TRACE(m.line + " on " + std::to_string(columns) + " columns");
            const std::string text =
                ProgressLine::text(m.done, m.count, m.measured, m.seconds, columns);
            EXPECT_LE(text.size(), static_cast<std::size_t>(columns - 1));
            EXPECT_EQ(text.find_first_of("\r\n\033"), std::string::npos);
            EXPECT_EQ(text, m.line.substr(0, static_cast<std::size_t>(columns - 1)));
        }
    }
}

// Characters are counted, not bytes: a cut line keeps whole characters of
// one to four bytes, as many as there are columns but one.
TEST(ProgressLine, FitsCharactersNotBytes) {
    const std::vector<std::string> characters = {"\u201e", "1",          "\u00e4", " ",
                                                 "\u20ac", "\U0001F600", "\u00df", "\u201c"};
    std::string text;
    for (const std::string& c : characters) {
        text += c;
    }
    const int all = static_cast<int>(characters.size());
    for (int columns = -1; columns <= all + 2; ++columns) {
        std::string start;
        for (int i = 0; i < std::min(columns - 1, all); ++i) {
            start += characters[static_cast<std::size_t>(i)];
        }
        EXPECT_EQ(ProgressLine::fitted(text, columns), start) << columns << " columns";
    }
}

#ifndef _WIN32

constexpr char kErase[] = "\r\033[K";

// The drawings, each after the erasing of the line before it. Appended piece
// by piece: GCC 12 warns wrongly (array-bounds) of a chain of + on a
// temporary string.
std::string erased(std::initializer_list<const char*> drawings) {
    std::string screen;
    for (const char* drawing : drawings) {
        screen += kErase;
        screen += drawing;
    }
    return screen;
}
// Longer than the half second before the line is first shown, and than
// the half second between two drawings.
constexpr std::chrono::milliseconds kPastHalfASecond{600};

// What has been written to fd until nothing more came for a fifth of a
// second.
std::string received(int fd) {
    std::string text;
    pollfd watched{fd, POLLIN, 0};
    while (poll(&watched, 1, 200) > 0) {
        char piece[256];
        const ssize_t read = ::read(fd, piece, sizeof piece);
        if (read <= 0) {
            break;
        }
        text.append(piece, static_cast<std::size_t>(read));
    }
    return text;
}

// A pseudo terminal as a terminal emulator holds it, whose width the test
// sets. Not the test's controlling terminal: a resize sends no SIGWINCH by
// itself.
class Terminal {
public:
    explicit Terminal(unsigned short columns)
        : screen_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (screen_ < 0 || grantpt(screen_) != 0 || unlockpt(screen_) != 0) {
            return;
        }
        const int program = open(ptsname(screen_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (program >= 0) {
            program_ = fdopen(program, "w");
        }
        resize(columns);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() {
        if (program_ != nullptr) {
            std::fclose(program_);
        }
        if (screen_ >= 0) {
            close(screen_);
        }
    }

    [[nodiscard]] bool opened() const { return program_ != nullptr; }
    // Where the program writes.
    [[nodiscard]] std::FILE* program() const { return program_; }
    // What reached the screen since the last look.
    [[nodiscard]] std::string screen() const { return received(screen_); }

    void resize(unsigned short columns) const {
        winsize size{};
        size.ws_row = 10;
        size.ws_col = columns;
        ioctl(screen_, TIOCSWINSZ, &size);
    }

private:
    int screen_;
    std::FILE* program_ = nullptr;
};

// The width is asked at every drawing; a SIGWINCH has the line drawn again
// at once, not half a second later, when the terminal may already have
// wrapped it.
TEST(ProgressLine, FollowsTheTerminalsWidth) {
    Terminal terminal(6);
    ASSERT_TRUE(terminal.opened());
    {
        // 100 of 100 numbers: "100,0 %", seven characters.
        ProgressLine line(terminal.program(), 0, 99);
        line.update(100); // too soon to be shown
        std::this_thread::sleep_for(kPastHalfASecond);
        line.update(100);
        line.update(100); // too soon after the last drawing
        terminal.resize(4);
        std::raise(SIGWINCH);
        line.update(100);
        terminal.resize(80); // with no SIGWINCH, as in the background
        line.update(100);
        EXPECT_EQ(terminal.screen(), erased({"100,0", "100"}));
        std::this_thread::sleep_for(kPastHalfASecond);
        line.update(100);
        EXPECT_EQ(terminal.screen(), erased({"100,0 %"}));
    }
    EXPECT_EQ(terminal.screen(), kErase);
}

// Where the width is unknown, as of a pipe, it is taken for 80 columns.
TEST(ProgressLine, TakesAnUnknownWidthForEighty) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* writer = fdopen(ends[1], "w");
    ASSERT_NE(writer, nullptr);
    {
        ProgressLine line(writer, 0, 99);
        std::this_thread::sleep_for(kPastHalfASecond);
        line.update(100);
    }
    std::fclose(writer);
    EXPECT_EQ(received(ends[0]), erased({"100,0 %", ""}));
    close(ends[0]);
}

#endif

} // namespace
} // namespace quandrelle
