// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the pieces of a search's parts go, in the order of the parts
// whatever order they come in: the lines of the part that is next go straight
// on, and those of later parts wait, no more than a few pieces of each, so
// that what waits stays bounded however dense the hits. Behind it stands one
// of three destinations: standard output, a resumable file (ResultFile), or
// the check of a file against the search sieved again (PartCheck).

#include "part_plan.hpp"
#include "part_sieve.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string_view>

namespace quandrelle {

class PartDestination {
public:
    PartDestination() = default;
    PartDestination(const PartDestination&) = delete;
    PartDestination& operator=(const PartDestination&) = delete;
    PartDestination(PartDestination&&) = delete;
    PartDestination& operator=(PartDestination&&) = delete;
    virtual ~PartDestination() = default;

    // The next lines of `part`, every part before it ended.
    virtual bool write(std::uint64_t part, std::string_view lines) = 0;
    // The part's lines are all written; its last piece, with its totals.
    virtual bool endPart(const Piece& last) = 0;
    // Asked for again and again while the search runs: a file makes the
    // parts ended so far durable (at most once a second, unless `now`), a
    // pipe notices a reader that went away. Whether all is well.
    virtual bool keep(bool now) = 0;
    // The last line: every part ended (`complete`), or else a stop, with the
    // first number whose lines are not all written. Whether it went through.
    virtual bool finish(bool complete, std::uint64_t next) = 0;
    // Whether the lines go to a terminal, where the progress line must make
    // way for them.
    [[nodiscard]] virtual bool linesOnTerminal() const { return false; }
};

class PartOutput {
public:
    // How many pieces of one part wait at most, and so how many a process
    // of a cluster may have sent that are not yet written.
    static constexpr std::size_t kWaitingPieces = 4;

    // The parts from `first` to before `end` of `plan`, to `destination`.
    PartOutput(PartDestination& destination, const PartPlan& plan, std::uint64_t first,
               std::uint64_t end);

    // A piece, from the process `source` of a cluster (0 for this one). The
    // pieces of one part come in order; those of other parts may come first.
    // Called only where takes(piece.part) says so.
    void add(Piece piece, int source = 0);
    // Whether a piece of `part` may come now: it is next, or few of its
    // pieces wait.
    [[nodiscard]] bool takes(std::uint64_t part) const;
    // Called with the source of every piece once it is written, where a
    // cluster gives its processes room for the next.
    void whenWritten(std::function<void(int source)> written) { written_ = std::move(written); }
    // Called before lines go to a destination whose lines are on a terminal.
    void beforeLines(std::function<void()> before) { beforeLines_ = std::move(before); }
    [[nodiscard]] bool linesOnTerminal() const { return destination_.linesOnTerminal(); }

    // Whether every write so far went through; see PartDestination::keep.
    bool keep(bool now);
    // The last line (see PartDestination::finish).
    bool finish();

    // The part whose lines are written now: those before it are ended.
    [[nodiscard]] std::uint64_t next() const { return next_; }
    [[nodiscard]] bool complete() const { return next_ == end_; }
    // The first number whose lines are not all written.
    [[nodiscard]] std::uint64_t nextNumber() const { return nextNumber_; }

private:
    struct Waiting {
        Piece piece;
        int source;
    };

    void pass(const Waiting& waiting);

    PartDestination& destination_;
    const PartPlan& plan_;
    std::uint64_t next_;
    std::uint64_t end_;
    std::uint64_t nextNumber_;
    std::map<std::uint64_t, std::deque<Waiting>> waiting_; // pieces of later parts
    std::function<void(int)> written_;
    std::function<void()> beforeLines_;
    bool good_ = true;
};

} // namespace quandrelle
