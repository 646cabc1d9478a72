// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_lines.hpp"

#include "operating_system.hpp"
#include "search_lines.hpp"

#include <charconv>

namespace quandrelle {

namespace {
// How often a pipe's reader is looked for where no line has been written.
constexpr std::chrono::milliseconds kLookEvery{200};

// The number that the first of `lines` (a hit's, " n  Primfaktoren: …")
// begins with, or `otherwise`.
std::uint64_t firstNumberOf(std::string_view lines, std::uint64_t otherwise) {
    const std::size_t digits = lines.find_first_not_of(' ');
    std::uint64_t n = 0;
    if (digits == std::string_view::npos ||
        std::from_chars(lines.data() + digits, lines.data() + lines.size(), n).ec != std::errc{}) {
        return otherwise;
    }
    return n;
}
} // namespace

StreamedLines::StreamedLines(LineOutput& out, const SearchRequest& search)
    : out_(out), search_(search), onTerminal_(os::isTerminal(out.fd())) {
    out_.write(startedText(search_));
}

bool StreamedLines::write(std::uint64_t /*part*/, std::string_view lines) {
    if (search_.count) {
        // A part's counts, which its sieve made: they add up to the last line.
        return tally_.add(lines) && (out_.good() || out_.gaveUp());
    }
    // A write given up for a stop is no failure: the abort line says where
    // the lines end.
    return (lines.empty() ? out_.good() : out_.write(lines)) || out_.gaveUp();
}

bool StreamedLines::keep(bool now) {
    const Clock::time_point time = Clock::now();
    if (now || time - looked_ >= kLookEvery) {
        looked_ = time;
        if (out_.readerGone()) {
            return false;
        }
    }
    return out_.good() || out_.gaveUp();
}

bool StreamedLines::finish(bool complete, std::uint64_t next) {
    if (complete && !out_.gaveUp()) {
        return out_.write(finishedText(search_, hits_, tally_.lines()));
    }
    // Each write went out as whole lines or not at all: the abort line names
    // the first hit whose line did not.
    return out_.writeLast(
        abortedText(search_, out_.gaveUp() ? firstNumberOf(out_.notWritten(), next) : next));
}

} // namespace quandrelle
