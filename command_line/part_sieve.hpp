// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts of a search that this process was given, sieved on every core it
// may use, one after the other as they are added. Their lines come out in
// pieces as they are made, so that what a process holds follows the block
// being sieved, never the size of a part's answer: a piece of some tens of
// kilobytes where hits are dense, one piece at a part's end where they are
// rare, and in between whatever hits half a second found, so that a reader
// sees them soon. A part's last piece carries its number of hits and the
// checksum of σ over it (see SearchWay). A single process is given every
// part in turn; in a cluster each process asks for parts as it gets through
// them.
//
// The numbers of a part up to the way's bound are sieved in blocks; above it
// the primes come from primesieve a slice at a time, so that a step takes a
// few milliseconds, or the part ends at once where nothing lies there.

#include "hit_tally.hpp"
#include "part_plan.hpp"
#include "report_and_search.hpp"
#include "search_lines.hpp"
#include "search_way.hpp"

#include "arithmetic/search_condition.hpp"
#include "arithmetic/sieve_ahead.hpp"

#include <primesieve.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace quandrelle {

struct Piece {
    std::uint64_t part = 0;
    std::uint64_t end = 0;  // the part's numbers below this are sieved, their lines here or before
    std::string lines;      // one for each hit, with LF; a count's (with ranges) in its last piece
    bool last = false;      // the part's last piece, with the part's totals:
    std::uint64_t hits = 0; // its lines, or for a count the pairs it meets
    std::uint64_t checksum = 0; // of σ over the part, as SearchWay says
};

class PartSieve {
public:
    // The size from which a piece goes out at once.
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 16U;

    PartSieve(const SearchRequest& request, const SearchWay& way, const PartPlan& plan,
              unsigned helpers);

    // Adds a part, after those added before.
    void add(std::uint64_t part);
    // Whether the parts added leave the helpers too little to do: then
    // another part should be added, where there is one.
    [[nodiscard]] bool wantsMore() const;
    // Whether no part is added and not yet done.
    [[nodiscard]] bool idle() const { return parts_.empty(); }
    // The part in progress; called only where one is.
    [[nodiscard]] std::uint64_t current() const { return parts_.front(); }

    // Goes on with the parts added, waiting up to `patience` for a block;
    // the piece that is due, if one is.
    std::optional<Piece> step(std::chrono::milliseconds patience);
    // The lines found so far in the part in progress, as a piece, where there
    // are any: what a stop still writes where the lines are streamed.
    std::optional<Piece> rest();

    // The first number not yet sieved, or past the last part.
    [[nodiscard]] std::uint64_t next() const { return next_; }

private:
    using Clock = std::chrono::steady_clock;

    Piece cut(bool last);
    // The parts added since the last range given to the blocks, which follow
    // each other, to the blocks.
    void addPending();
    // The lines of a candidate of a search with ranges, one for each pair
    // it meets; `hit` comes without its pair.
    void addPairs(Hit hit);
    // The primes from next_ to `last` as hits.
    void listPrimes(std::uint64_t last);
    // Whether a part has numbers above the bound, which wait beside the
    // blocks ahead.
    [[nodiscard]] bool beyond(std::uint64_t part) const { return plan_.last(part) > way_.sieveTo; }

    SearchRequest request_;
    SearchWay way_;
    const PartPlan& plan_;
    SearchCondition condition_;
    SieveAhead blocks_;
    std::deque<std::uint64_t> parts_; // added and not yet done, the first in progress
    std::uint64_t groupBlocks_ = 1;   // how many blocks of such parts make a range
    bool pending_ = false;            // parts added, not yet given to the blocks:
    std::uint64_t pendingFirst_ = 0;
    std::uint64_t pendingLast_ = 0;
    std::uint64_t partsBeyond_ = 0; // of them with numbers above the bound
    primesieve::iterator primes_;
    std::uint64_t prime_ = 0;      // the iterator's next prime,
    std::uint64_t primesFrom_ = 0; // the first prime from here (0: none taken yet)
    std::string lines_;            // of the part in progress, not yet in a piece
    HitTally tally_;               // of the part in progress, where a count has ranges
    std::uint64_t hits_ = 0;
    std::uint64_t checksum_ = 0;
    std::uint64_t next_ = 0;
    Clock::time_point cut_ = Clock::now();
};

} // namespace quandrelle
