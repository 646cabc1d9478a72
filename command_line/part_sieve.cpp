// SPDX-License-Identifier: GPL-3.0-or-later
#include "part_sieve.hpp"

#include "search_lines.hpp"

#include <cstddef>

namespace quandrelle {

namespace {
// Hits that are rare still reach a reader this soon.
constexpr std::chrono::milliseconds kPieceEvery{500};
} // namespace

PartSieve::PartSieve(const SearchRequest& request, const PartPlan& plan, unsigned helpers)
    : request_(request), plan_(plan),
      condition_(request.k1, request.k1Span, request.k2, request.k2Span),
      blocks_(std::max(request.to, std::uint64_t{1}), helpers, condition_), next_(request.from) {}

void PartSieve::add(std::uint64_t part) {
    if (parts_.empty()) {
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

Piece PartSieve::cut(bool last) {
    if (last && request_.count && request_.ranges()) {
        lines_ = tally_.lines(); // a count's part hands on its pairs' counts
        tally_.clear();
    }
    Piece piece{parts_.front(), next_, std::move(lines_), last, hits_, checksum_};
    lines_.clear();
    cut_ = Clock::now();
    if (last) {
        hits_ = 0;
        checksum_ = 0;
        parts_.pop_front();
        if (!parts_.empty()) {
            next_ = plan_.first(parts_.front());
        }
    }
    return piece;
}

std::optional<Piece> PartSieve::step(std::chrono::milliseconds patience) {
    if (parts_.empty() || !blocks_.ready(patience)) {
        return std::nullopt;
    }
    const SieveAhead::Block block = blocks_.next(condition_);
    if (!request_.ranges()) {
        for (std::size_t i = 0; i < block.hits.size(); ++i) {
            appendHit(
                lines_, request_,
                {block.hits[i], request_.k1, request_.k2, block.sigmas[i], block.largePrimes[i]});
        }
        hits_ += block.hits.size();
    } else {
        for (std::size_t i = 0; i < block.hits.size(); ++i) {
            addPairs({block.hits[i], 0, 0, block.sigmas[i], block.largePrimes[i]});
        }
    }
    checksum_ += block.checksum;
    next_ = block.end;
    if (block.end > plan_.last(parts_.front())) {
        return cut(true);
    }
    if (lines_.size() >= kPieceBytes || (!lines_.empty() && Clock::now() - cut_ >= kPieceEvery)) {
        return cut(false);
    }
    return std::nullopt;
}

void PartSieve::addPairs(Hit hit) {
    // The numbers format writes a number once, whatever pairs it meets.
    const bool once = request_.format == SearchFormat::Numbers && !request_.count;
    bool written = false;
    condition_.forEachPair(hit.n, hit.sigma, [&](std::int64_t k1, std::int64_t k2) {
        if (request_.count) {
            tally_.add(k1, k2);
            ++hits_;
        } else if (!once || !written) {
            hit.k1 = k1;
            hit.k2 = k2;
            appendHit(lines_, request_, hit);
            written = true;
            ++hits_;
        }
    });
}

std::optional<Piece> PartSieve::rest() {
    if (parts_.empty() || lines_.empty()) {
        return std::nullopt;
    }
    return cut(false);
}

} // namespace quandrelle
