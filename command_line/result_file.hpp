// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A long search's lines in a file, FILE, which the same command continues
// after any interruption, beside its journal, FILE.journal (see journal.hpp),
// that says how far the file is done.
//
// One run at a time writes FILE: it holds FILE's lock from before it reads
// anything to its end, and a second run is refused at once. The lines go to
// FILE as they are made; a part counts as done once its journal line is in,
// and that is written only after FILE's bytes up to the part's end are
// durable. So whatever stops the program, even in the middle of a write,
// FILE up to the last journal line's length is right, and the next run cuts
// off whatever follows and goes on from there. Before that it checks every
// part's bytes against the journal (their hash and their number of lines),
// and refuses a file that differs, or that has bytes after its finished
// search, without changing anything. At the end FILE holds, byte for byte,
// what the search writes to standard output.

#include "hit_tally.hpp"
#include "journal.hpp"
#include "line_output.hpp"
#include "part_output.hpp"
#include "part_plan.hpp"

#include "byte_hash.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace quandrelle {

class ResultFile final : public PartDestination {
public:
    enum class State : std::uint8_t {
        Ready,    // a new search, or one to go on with from partsDone()
        Finished, // FILE holds the whole search: nothing to do
        Refused,  // another run writes FILE, or FILE or the journal is another search's or
                  // damaged: touched neither
        Failed,   // a file could not be read or written
    };

    // Opens FILE (`path`) and its journal for `request`, cut by `plan`;
    // checks FILE's parts on up to `threads` threads.
    ResultFile(std::string path, const SearchRequest& request, const PartPlan& plan,
               const std::atomic<int>& stop, unsigned threads = 1);
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    ResultFile(ResultFile&&) = delete;
    ResultFile& operator=(ResultFile&&) = delete;
    ~ResultFile() override;

    [[nodiscard]] State state() const { return state_; }
    // Why it was refused or failed, in one line naming the file.
    [[nodiscard]] const std::string& why() const { return why_; }
    [[nodiscard]] std::uint64_t partsDone() const { return partsDone_; }
    // The journal's version: that of the journal found, or Journal::kVersion.
    [[nodiscard]] int version() const { return version_; }
    // The first number of the first part not done, or past the search's end.
    [[nodiscard]] std::uint64_t doneBefore() const {
        return partsDone_ < plan_.count() ? plan_.first(partsDone_)
                                          : plan_.last(plan_.count() - 1) + 1;
    }
    // The hits of the parts done.
    [[nodiscard]] std::uint64_t hits() const { return hits_; }
    [[nodiscard]] const std::string& path() const { return path_; }

    bool write(std::uint64_t part, std::string_view lines) override;
    bool endPart(const Piece& last) override;
    bool keep(bool now) override;
    bool finish(bool complete, std::uint64_t next) override;

private:
    void read(const SearchRequest& request, unsigned threads);
    void prepare(const SearchRequest& request);
    bool commit();
    void refuse(std::string why);
    bool fail(const std::string& path, const char* doing);
    bool append(int fd, const std::string& path, std::string_view text);

    std::string path_;
    std::string journalPath_;
    SearchRequest request_;
    const PartPlan& plan_;
    const std::atomic<int>& stop_;
    State state_ = State::Ready;
    std::string why_;
    int version_ = Journal::kVersion;
    std::uint64_t partsDone_ = 0;
    std::uint64_t bytes_ = 0;        // of FILE, as far as the journal says it is done
    std::uint64_t journalBytes_ = 0; // of the journal's whole lines
    std::uint64_t written_ = 0;      // of FILE, with the lines not yet in the journal
    std::uint64_t ended_ = 0;        // of FILE, up to the end of the last part ended
    ByteHash hash_;                  // of the part being written
    std::string pending_;            // journal lines of parts written, not yet in the journal
    std::uint64_t pendingParts_ = 0;
    std::uint64_t pendingHits_ = 0;
    std::uint64_t hits_ = 0;
    // A count's with ranges: of the part being written, and of the parts
    // ended, which the last line sums once every one is in the journal.
    std::string partCounts_;
    HitTally tally_;
    bool committedOnce_ = false;
    std::chrono::steady_clock::time_point committed_;
    bool created_ = false;
    int file_ = -1;
    int journal_ = -1;
};

// Reads the parts of `journal` in the file open at `fd` (FILE's bytes from
// its first line on), on up to `threads` threads, and calls `damaged` with
// the index of each part whose bytes differ from what the journal says of
// them, in order: their hash, their number of lines, or a file too short
// for them. False with errno set where the file could not be read.
bool checkPartBytes(int fd, const Journal& journal,
                    const std::function<void(std::size_t part)>& damaged, unsigned threads = 1);

// Up to `count` bytes of the file open at fd from `offset` on: fewer at its
// end. False with errno set where it could not be read.
bool bytesAt(int fd, std::uint64_t offset, std::size_t count, std::string& bytes);

// The version of the journal beside FILE (`path`), or Journal::kVersion
// where there is none to read: what a run of the search will keep to.
int journalVersionOf(const std::string& path);

// The journal of `path`'s file, read whole, or false with errno set (ENOENT
// where there is none).
bool readWholeFile(const std::string& path, std::string& text);

} // namespace quandrelle
