// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far a long search is, on one line of a terminal that is overwritten in
// place: "42,0 %  120 Mio. Zahlen/s  noch 1:23". The terminal is often
// standard output's as well, so the line is cleared before any line of
// output reaches it and drawn again after: what stays on the screen is the
// output alone, as in a file. The time left is shown only once the speed
// has been measured long enough to mean something. The line is never wider
// than the terminal, so that overwriting it in place always works.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quandrelle {

class ProgressLine {
public:
    // The progress through the numbers first … last, shown on `terminal`,
    // or nowhere where it is nullptr.
    ProgressLine(std::FILE* terminal, std::uint64_t first, std::uint64_t last);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ProgressLine(ProgressLine&&) = delete;
    ProgressLine& operator=(ProgressLine&&) = delete;
    // Leaves the line cleared.
    ~ProgressLine();

    // Every number below `next` is done; the line shows it at most twice a
    // second.
    void update(std::uint64_t next);

    // Clears the line before output reaches the terminal; the line is
    // drawn again at the next update.
    void clear();
    // Erases the terminal's line whether the progress is on it or not:
    // after Ctrl+C, which the terminal echoes as "^C" where its cursor is.
    void eraseLine();

    // The line for `done` of `count` numbers, with the speed and the time
    // left once `measured` numbers took `seconds` long enough to tell, as
    // it fits a terminal `columns` wide.
    static std::string text(std::uint64_t done, std::uint64_t count, std::uint64_t measured,
                            double seconds, int columns);
    // The UTF-8 text cut to fewer characters than the terminal has columns:
    // a longer line would wrap, and "\r\033[K" would erase only its last
    // row, so that every drawing left a row behind; one that filled the last
    // column would leave the cursor beyond it, where some terminals wrap too.
    static std::string fitted(std::string_view text, int columns);

private:
    using Clock = std::chrono::steady_clock;

    void draw(std::uint64_t next);

    std::FILE* terminal_;
    // Set when the terminal's size changed: the line is drawn again at once
    // to its new width, before the terminal has to wrap it.
    std::atomic<bool>* resized_;
    std::uint64_t first_;
    std::uint64_t count_;
    // The speed is measured from the first update on, which comes once the
    // sieves are ready, so that their start does not count.
    bool measuring_ = false;
    Clock::time_point measuredFrom_;
    std::uint64_t measuredFirst_ = 0;
    Clock::time_point started_;
    Clock::time_point shown_;
    bool visible_ = false;
};

} // namespace quandrelle
