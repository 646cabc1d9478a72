// SPDX-License-Identifier: GPL-3.0-or-later
#include "part_sieve.hpp"

#include "commands/output_texts.hpp"

#include <cstddef>

namespace quandrelle {

PartSieve::PartSieve(const SearchRequest& request, const PartPlan& plan, unsigned helpers)
    : plan_(plan), condition_(request.k1, request.k2),
      blocks_(std::max(request.to, std::uint64_t{1}), helpers, condition_), next_(request.from) {}

void PartSieve::add(std::uint64_t part) {
    if (parts_.empty()) {
        current_ = {part, 0, 0, {}};
        next_ = plan_.first(part);
    }
    parts_.push_back(part);
    blocks_.add(plan_.first(part), plan_.last(part));
}

bool PartSieve::wantsMore() const {
    // A batch for every helper, and two to go on with while the next part
    // is asked for: no more, so that at the end of a cluster's search no
    // process holds parts that others could be sieving.
    const std::uint64_t enough = std::uint64_t{blocks_.helpers()} + 2;
    return blocks_.batchesAhead() < enough;
}

std::optional<PartDone> PartSieve::step(std::chrono::milliseconds patience) {
    if (parts_.empty() || !blocks_.ready(patience)) {
        return std::nullopt;
    }
    const SieveAhead::Block block = blocks_.next(condition_);
    std::string& lines = current_.lines;
    for (std::size_t i = 0; i < block.hits.size(); ++i) {
        appendHitLine(lines, block.hits[i], block.largePrimes[i]);
        lines.erase(lines.size() - 2, 1); // the window's CR LF as LF
    }
    current_.hits += block.hits.size();
    current_.checksum += block.checksum;
    next_ = block.end;
    if (block.end <= plan_.last(current_.part)) {
        return std::nullopt;
    }
    PartDone done = std::move(current_);
    parts_.pop_front();
    if (!parts_.empty()) {
        current_ = {parts_.front(), 0, 0, {}};
        next_ = plan_.first(parts_.front());
    }
    return done;
}

} // namespace quandrelle
