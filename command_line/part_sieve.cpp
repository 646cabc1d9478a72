// SPDX-License-Identifier: GPL-3.0-or-later
#include "part_sieve.hpp"

#include "search_lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quandrelle {

namespace {
// Hits that are rare still reach a reader this soon.
constexpr std::chrono::milliseconds kPieceEvery{500};
// The numbers whose primes one step lists: some milliseconds of primesieve
// and of writing their lines, so that a stop is seen soon.
constexpr std::uint64_t kPrimeSlice = std::uint64_t{1} << 22U;

// The helpers the blocks get: none where the way sieves no number.
unsigned helpersFor(const SearchRequest& request, const SearchWay& way, unsigned helpers) {
    return way.sieveTo >= request.from ? helpers : 0;
}
} // namespace

PartSieve::PartSieve(const SearchRequest& request, const SearchWay& way, const PartPlan& plan,
                     unsigned helpers)
    : request_(request), way_(way), plan_(plan),
      condition_(request.k1, request.k1Span, request.k2, request.k2Span),
      blocks_(std::max(std::min(request.to, way.sieveTo), std::uint64_t{1}),
              helpersFor(request, way, helpers), condition_),
      next_(request.from) {
    // A whole batch where the search is long. Where it is short, a helper's
    // jump to its next range (finding the places of all large primes anew,
    // about 3 ns each, where a block takes some 0.15 ms) and the wait for the
    // last ranges pull the other way: G blocks a range, of T blocks on H
    // helpers, take about (T / (G·H) + 1)·(G·block + jump), least for
    // G = √(T·jump / (H·block)).
    const std::uint64_t last = std::min(request.to, way.sieveTo);
    const std::uint64_t blocks =
        last >= request.from ? (last - request.from) / DivisorSumSieve::kBlockSize + 1 : 1;
    const std::uint64_t helping = blocks_.helpers();
    groupBlocks_ = blocks_.blocksPerBatch();
    if (helping > 0) {
        const double jumpInBlocks = static_cast<double>(blocks_.walkCount()) * 3e-9 / 0.15e-3;
        const double best =
            std::sqrt(static_cast<double>(blocks) * jumpInBlocks / static_cast<double>(helping));
        groupBlocks_ = std::clamp<std::uint64_t>(static_cast<std::uint64_t>(best), 1, groupBlocks_);
    }
}

void PartSieve::add(std::uint64_t part) {
    if (parts_.empty()) {
        next_ = plan_.first(part);
    }
    parts_.push_back(part);
    if (plan_.first(part) <= way_.sieveTo) {
        // Parts that follow each other are sieved as one range, a batch at a
        // time: a helper's batch that ended with each short part would cost
        // it the places of all its large primes anew every few blocks. Parts
        // begin on the search's blocks, so the blocks stay the same.
        const std::uint64_t first = plan_.first(part);
        const std::uint64_t last = std::min(plan_.last(part), way_.sieveTo);
        if (pending_ && pendingLast_ + 1 != first) {
            addPending();
        }
        pendingFirst_ = pending_ ? pendingFirst_ : first;
        pendingLast_ = last;
        pending_ = true;
        if ((pendingLast_ - pendingFirst_) / DivisorSumSieve::kBlockSize + 1 >= groupBlocks_) {
            addPending();
        }
    }
    partsBeyond_ += beyond(part) ? 1U : 0U;
}

void PartSieve::addPending() {
    if (pending_) {
        blocks_.add(pendingFirst_, pendingLast_);
        pending_ = false;
    }
}

bool PartSieve::wantsMore() const {
    // A batch for every helper, and two to go on with while the next part
    // is asked for: no more, so that at the end of a cluster's search no
    // process holds parts that others could be sieving. Beyond the bound,
    // two parts likewise. The parts not yet given to the blocks are fewer
    // blocks than a range.
    const std::uint64_t enough = std::uint64_t{blocks_.helpers()} + 2;
    return blocks_.batchesAhead() < enough && partsBeyond_ < 2;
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
        partsBeyond_ -= beyond(parts_.front()) ? 1U : 0U;
        parts_.pop_front();
        if (!parts_.empty()) {
            next_ = plan_.first(parts_.front());
        }
    }
    return piece;
}

void PartSieve::listPrimes(std::uint64_t last) {
    if (primesFrom_ != next_) {
        // A new part that does not follow the one before.
        primes_.jump_to(next_, request_.to);
        prime_ = primes_.next_prime();
    }
    // σ(n) = (k1 + 1)·n + k2 for a hit, and the checksum modulo 2^64.
    const auto slope = static_cast<std::uint64_t>(request_.k1) + 1;
    const auto offset = static_cast<std::uint64_t>(request_.k2);
    std::uint64_t hits = 0;
    std::uint64_t checksum = 0;
    for (; prime_ <= last; prime_ = primes_.next_prime()) {
        const std::uint64_t sigma = slope * prime_ + offset;
        appendHit(lines_, request_, {prime_, request_.k1, request_.k2, sigma, prime_});
        ++hits;
        checksum += sigma * (2 * prime_ + 1);
    }
    hits_ += hits;
    checksum_ += checksum;
    primesFrom_ = last + 1;
}

std::optional<Piece> PartSieve::step(std::chrono::milliseconds patience) {
    if (parts_.empty()) {
        return std::nullopt;
    }
    const std::uint64_t last = plan_.last(parts_.front());
    if (next_ <= std::min(last, way_.sieveTo)) {
        if (blocks_.blocksAhead() == 0) {
            addPending(); // no more parts come for now
        }
        if (!blocks_.ready(patience)) {
            return std::nullopt;
        }
        const SieveAhead::Block block = blocks_.next(condition_);
        if (!request_.ranges()) {
            for (std::size_t i = 0; i < block.hits.size(); ++i) {
                appendHit(lines_, request_,
                          {block.hits[i], request_.k1, request_.k2, block.sigmas[i],
                           block.largePrimes[i]});
            }
            hits_ += block.hits.size();
        } else {
            for (std::size_t i = 0; i < block.hits.size(); ++i) {
                addPairs({block.hits[i], 0, 0, block.sigmas[i], block.largePrimes[i]});
            }
        }
        checksum_ += block.checksum;
        next_ = block.end;
    } else if (way_.primesBeyond) {
        const std::uint64_t end = std::min(last, next_ + kPrimeSlice - 1);
        listPrimes(end);
        next_ = end + 1;
    } else {
        next_ = last + 1; // no hit lies there
    }
    if (next_ > last) {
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
