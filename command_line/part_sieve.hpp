// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts of a search that this process was given, sieved on every core it
// may use, one after the other as they are added: for each finished part its
// lines, its number of hits and the checksum of σ over it. A single process
// is given every part in turn; in a cluster each process asks for parts as
// it gets through them.

#include "part_plan.hpp"
#include "report_and_search.hpp"

#include "arithmetic/search_condition.hpp"
#include "arithmetic/sieve_ahead.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace quandrelle {

struct PartDone {
    std::uint64_t part;
    std::uint64_t hits;
    std::uint64_t checksum; // of σ over the part: DivisorSumSieve::checksum
    std::string lines;      // one for each hit, with LF
};

class PartSieve {
public:
    PartSieve(const SearchRequest& request, const PartPlan& plan, unsigned helpers);

    // Adds a part, after those added before.
    void add(std::uint64_t part);
    // Whether the parts added leave the helpers too little to do: then
    // another part should be added, where there is one.
    [[nodiscard]] bool wantsMore() const;
    // Whether no part is added and not yet done.
    [[nodiscard]] bool idle() const { return parts_.empty(); }

    // Goes on with the parts added, waiting up to `patience` for a block;
    // the part that it finished, if it finished one.
    std::optional<PartDone> step(std::chrono::milliseconds patience);

    // The first number not yet sieved, or past the last part.
    [[nodiscard]] std::uint64_t next() const { return next_; }

private:
    const PartPlan& plan_;
    SearchCondition condition_;
    SieveAhead blocks_;
    std::deque<std::uint64_t> parts_; // added and not yet done, the first in progress
    PartDone current_{};
    std::uint64_t next_ = 0;
};

} // namespace quandrelle
