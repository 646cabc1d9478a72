// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the finished parts of a search go, in order whatever order they come
// in: to standard output as the search's lines, or to a resumable file. The
// file's journal is written with the first part finished, then at most once
// a second with every part finished by then, so that making it durable costs
// little however small the parts.

#include "line_output.hpp"
#include "part_sieve.hpp"
#include "result_file.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

namespace quandrelle {

class PartOutput {
public:
    // The search's lines to `out`, beginning with "Suche gestartet".
    PartOutput(LineOutput& out, const PartPlan& plan);
    // The lines of the parts from file.partsDone() on to `file`.
    PartOutput(ResultFile& file, const PartPlan& plan);

    // A finished part; the parts before it may come later.
    void add(PartDone part);
    // Writes the parts that follow the last one written without a gap;
    // to a file only once a second has passed since it last did, or where
    // `now` says so. Whether every write so far went through.
    bool flush(bool now);
    // Flushes and writes the last line: "Suche beendet" once every part is
    // written, or else the abort line at the first number not written.
    bool finish();

    // The parts before this one are written (to a file, durably).
    [[nodiscard]] std::uint64_t written() const { return written_; }
    // The first number not yet written.
    [[nodiscard]] std::uint64_t nextNumber() const;

private:
    using Clock = std::chrono::steady_clock;

    LineOutput* out_ = nullptr;
    ResultFile* file_ = nullptr;
    const PartPlan& plan_;
    std::uint64_t written_;
    std::map<std::uint64_t, PartDone> waiting_; // finished, after a gap
    bool good_ = true;
    bool committedOnce_ = false;
    Clock::time_point committed_;
};

} // namespace quandrelle
