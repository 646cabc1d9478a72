// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A long search's lines in a file, FILE, which the same command continues
// after any interruption, beside a journal, FILE.journal, that says how far
// the file is done. The journal is plain text:
//
//   quandrelle journal 1
//   search K1 K2 from A to L
//   part FIRST LAST HITS CHECKSUM BYTES
//   …
//
// with one part line for each finished part, in order: its first and last
// number, its number of hits, the checksum of σ over it (16 hexadecimal
// digits) and the length of FILE once its lines are in. A part counts as done
// once its journal line is: the lines are written to FILE and made durable
// first, then the journal line. So whatever stops the program, even in the
// middle of a write, FILE up to the last journal line's length is right, and
// the next run cuts off whatever follows and goes on from there. At the end
// FILE holds, byte for byte, what the search writes to standard output.
//
// Two runs of the same search write the same journal, wherever they ran and
// however many processes they took: where they differ, `diff` names the part.

#include "line_output.hpp"
#include "part_plan.hpp"
#include "part_sieve.hpp"
#include "report_and_search.hpp"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace quandrelle {

class ResultFile {
public:
    enum class State : std::uint8_t {
        Ready,    // a new search, or one to go on with from partsDone()
        Finished, // FILE holds the whole search: nothing to do
        Refused,  // FILE or the journal is another search's, or they do not match: touched neither
        Failed,   // a file could not be read or written: error()
    };

    // Opens FILE (`path`) and its journal for `request`, cut by `plan`.
    ResultFile(std::string path, const SearchRequest& request, const PartPlan& plan,
               const std::atomic<int>& stop);
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    ResultFile(ResultFile&&) = delete;
    ResultFile& operator=(ResultFile&&) = delete;
    ~ResultFile();

    [[nodiscard]] State state() const { return state_; }
    // Why it was refused, for a line on standard error.
    [[nodiscard]] const std::string& why() const { return why_; }
    [[nodiscard]] std::uint64_t partsDone() const { return partsDone_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    // The errno of what failed, or 0.
    [[nodiscard]] int error() const { return error_; }

    // Appends the lines of the next parts, in order, and their journal
    // lines, each made durable before the next; whether it could.
    bool commit(std::span<const PartDone> parts);
    // The last line: "Suche beendet", or the abort line at `next`.
    bool finish();
    bool abort(std::uint64_t next);

private:
    void read(const SearchRequest& request);
    void prepare(const SearchRequest& request);
    bool fail();
    bool write(LineOutput& out, std::string_view text);

    std::string path_;
    std::string journalPath_;
    const PartPlan& plan_;
    const std::atomic<int>& stop_;
    State state_ = State::Ready;
    std::string why_;
    int error_ = 0;
    std::uint64_t partsDone_ = 0;
    std::uint64_t bytes_ = 0;        // of FILE, as far as it is done
    std::uint64_t journalBytes_ = 0; // of the journal's whole lines
    int file_ = -1;
    int journal_ = -1;
};

} // namespace quandrelle
