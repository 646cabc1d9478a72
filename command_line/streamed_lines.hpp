// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search's lines on standard output (or any stream that LineOutput
// writes): "Suche gestartet", the lines as they come, and "Suche beendet" or
// the abort line at the first number whose lines are not all written, also
// where a stop gave up a write that waited for the reader.

#include "hit_tally.hpp"
#include "line_output.hpp"
#include "part_output.hpp"

#include <chrono>

namespace quandrelle {

class StreamedLines final : public PartDestination {
public:
    // Writes the first line of `search`.
    StreamedLines(LineOutput& out, const SearchRequest& search);

    bool write(std::uint64_t part, std::string_view lines) override;
    bool endPart(const Piece& last) override {
        hits_ += last.hits;
        return out_.good() || out_.gaveUp();
    }
    bool keep(bool now) override;
    bool finish(bool complete, std::uint64_t next) override;
    [[nodiscard]] bool linesOnTerminal() const override { return onTerminal_; }

private:
    using Clock = std::chrono::steady_clock;

    LineOutput& out_;
    SearchRequest search_;
    std::uint64_t hits_ = 0;
    HitTally tally_; // a count's, with ranges
    bool onTerminal_;
    Clock::time_point looked_ = Clock::now();
};

} // namespace quandrelle
