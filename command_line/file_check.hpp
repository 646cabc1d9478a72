// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check of a search's file (--check FILE): every part its journal holds,
// or those that overlap --from and --to, is sieved again and compared with
// what the journal and FILE say of it: the checksum of σ over the part, its
// number of hits, its lines in FILE and their hash. A part that disagrees is
// named by its first and last number. Two machines' journals that `diff`
// names a part between are settled so by a third.
//
// FILE is read under a shared lock: no run writes it meanwhile, and a run
// that writes it keeps the check out.

#include "journal.hpp"
#include "part_output.hpp"
#include "part_plan.hpp"
#include "search_in_parts.hpp"
#include "search_way.hpp"

#include "byte_hash.hpp"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace quandrelle {

class FileCheck final : public PartDestination {
public:
    enum class State : std::uint8_t {
        Ready,    // FILE's journal is read: its search can be sieved again
        NoSearch, // FILE holds no search, or another run is writing it
        Failed,   // FILE or its journal could not be read
    };

    // Opens FILE (`path`), takes its lock to read it and reads its journal.
    explicit FileCheck(std::string path);
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;
    FileCheck(FileCheck&&) = delete;
    FileCheck& operator=(FileCheck&&) = delete;
    ~FileCheck() override;

    [[nodiscard]] State state() const { return state_; }
    // Why FILE holds no search or could not be read, in one line naming it.
    [[nodiscard]] const std::string& why() const { return why_; }
    // The search of FILE's journal, where it is Ready.
    [[nodiscard]] const SearchRequest& search() const { return journal_.search; }
    // The journal's version, and so the way the search is sieved again.
    [[nodiscard]] int version() const { return journal_.version; }
    [[nodiscard]] SearchWay way() const {
        return searchWay(journal_.search, sievesEveryNumber(journal_.version));
    }

    // Sieves the parts of the journal that overlap [from, to] again into this
    // check; prints what disagrees and how the check ended on standard output
    // and returns 0 where every part agrees, 1 where one does not or a read
    // failed, the status of a stop. A cluster's rank 0 passes the exchange.
    int run(std::uint64_t from, std::uint64_t to, std::FILE* progress, const std::atomic<int>& stop,
            const char* program, unsigned helpers, PartExchange* exchange = nullptr);

    bool write(std::uint64_t part, std::string_view lines) override;
    bool endPart(const Piece& last) override;
    bool keep(bool /*now*/) override { return state_ == State::Ready; }
    bool finish(bool /*complete*/, std::uint64_t /*next*/) override {
        return state_ == State::Ready;
    }

private:
    void read();
    void start(std::uint64_t part);
    // FILE's first line, where the check begins with the first part, and
    // what follows the last part, where the journal holds them all.
    void checkEnds(std::uint64_t first, std::uint64_t end);

    std::string path_;
    State state_ = State::Ready;
    std::string why_;
    Journal journal_;
    std::optional<PartPlan> plan_;
    int file_ = -1;
    // The part being compared: where its lines start in FILE, how far they
    // are compared, whether they differed, and the hash of the lines sieved.
    std::optional<std::uint64_t> part_;
    std::uint64_t at_ = 0;
    bool linesDiffer_ = false;
    ByteHash hash_;
    std::string counts_; // a count's with ranges, of the part being checked
    std::uint64_t checked_ = 0;
    std::vector<std::string> disagreements_;
};

} // namespace quandrelle
