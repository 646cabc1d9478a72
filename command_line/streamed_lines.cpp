// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_lines.hpp"

#include "operating_system.hpp"
#include "search_lines.hpp"

namespace quandrelle {

namespace {
// How often a pipe's reader is looked for where no line has been written.
constexpr std::chrono::milliseconds kLookEvery{200};
} // namespace

StreamedLines::StreamedLines(LineOutput& out) : out_(out), onTerminal_(os::isTerminal(out.fd())) {
    out_.write(startedText());
}

bool StreamedLines::write(std::uint64_t /*part*/, std::string_view lines) {
    return lines.empty() ? out_.good() : out_.write(lines);
}

bool StreamedLines::keep(bool now) {
    const Clock::time_point time = Clock::now();
    if (now || time - looked_ >= kLookEvery) {
        looked_ = time;
        if (out_.readerGone()) {
            return false;
        }
    }
    return out_.good();
}

bool StreamedLines::finish(bool complete, std::uint64_t next) {
    return out_.write(complete ? finishedText() : abortedText(next));
}

} // namespace quandrelle
