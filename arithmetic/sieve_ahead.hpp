// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The range search's arithmetic for every n of one or more ranges: σ(n), the
// large prime factor of n, and the numbers that meet the search condition,
// handed out a block at a time and in order.
//
// Sieving is nearly all of a search's arithmetic, and a block does not depend
// on the blocks before it. So where the machine has more than one core, helper
// threads sieve the next blocks ahead while the caller works on the block at
// hand, and find their hits under the condition the caller gave last. They
// work in batches of consecutive blocks of one range, so that handing over,
// and finding the walks' places at the start of a batch, cost little beside
// the sieving: helper h of T sieves the batches h, h + T, h + 2T, … with a
// sieve of its own and leaves each batch's hits, with their large prime
// factors, in slot h or h + T by turns, so that it stays at most two of its
// batches ahead. What the caller receives is that small list, block after
// block; where its condition has changed since a helper found a block's hits,
// it sieves the block anew itself, so that every block's hits are those of
// the condition it asks with. With one core (or no helper) the caller's
// thread sieves each block when it asks for it.
//
// The ranges are the window's one range from 2 to its limit, or the parts of
// a long search that a cluster hands out one after the other: a caller adds
// ranges while the helpers work, and the blocks of each follow those of the
// ranges before it.

#include "divisor_sum_sieve.hpp"
#include "search_condition.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace quandrelle {

class SieveAhead {
public:
    // Blocks of DivisorSumSieve::kBlockSize numbers of the ranges added,
    // every number at most `limit` (≤ DivisorSumSieve::kLargestLimit),
    // searched under `condition` until the caller says otherwise; up to
    // `helpers` threads sieve ahead (none beyond what all searches together
    // may have running, and none where the system gives no thread).
    SieveAhead(std::uint64_t limit, unsigned helpers, const SearchCondition& condition);
    // The one range first … limit (1 ≤ first), and no more; no helper is
    // started for fewer than two batches.
    SieveAhead(std::uint64_t first, std::uint64_t limit, unsigned helpers,
               const SearchCondition& condition);
    SieveAhead(const SieveAhead&) = delete;
    SieveAhead& operator=(const SieveAhead&) = delete;
    SieveAhead(SieveAhead&&) = delete;
    SieveAhead& operator=(SieveAhead&&) = delete;
    // Stops the helpers: it waits at most for the block each is sieving
    // now, and no thread of this object works once it returns.
    ~SieveAhead();

    // Adds the range first … last (1 ≤ first ≤ last ≤ limit, beyond the
    // ranges added before); its k-th block (from 0) starts at
    // first + k · kBlockSize.
    void add(std::uint64_t first, std::uint64_t last);
    // No range follows: helpers with nothing left end.
    void finish();
    // The blocks added and not yet handed out.
    [[nodiscard]] std::uint64_t blocksAhead() const { return added_ - handedOut_; }
    // The batches added that the caller has not reached: what the helpers
    // have to do, or will have once they are done with the ones before.
    [[nodiscard]] std::uint64_t batchesAhead() const;

    struct Block {
        std::uint64_t start; // the block's numbers: start ≤ n < end
        std::uint64_t end;
        std::span<const std::uint64_t> hits;        // those that meet the condition, ascending
        std::span<const std::uint64_t> largePrimes; // DivisorSumSieve::largePrime of each hit
        std::span<const std::uint64_t> sigmas;      // σ of each hit
        std::uint64_t checksum;                     // DivisorSumSieve::checksum of the block
    };

    // The next block with its hits under `condition`, which the helpers take
    // for the blocks they sieve from now on. Valid until the next call of
    // next() or ready(); called only while blocks are ahead.
    Block next(const SearchCondition& condition);

    // Whether next() would hand out a block without waiting for a helper,
    // after waiting up to `patience` for one: a caller that must stay
    // responsive (to Ctrl+C, say) waits in slices. Called only while blocks
    // are ahead.
    bool ready(std::chrono::milliseconds patience);

    // How many helpers are running.
    [[nodiscard]] unsigned helpers() const { return static_cast<unsigned>(helpers_.size()); }
    // How many blocks make a batch, for callers that keep the helpers busy.
    [[nodiscard]] std::uint64_t blocksPerBatch() const { return blocksPerBatch_; }
    // The primes and prime powers whose places a helper finds anew at the
    // start of each of its batches (DivisorSumSieve::walkCount).
    [[nodiscard]] std::size_t walkCount() const { return workers_.front().sieve.walkCount(); }
    // How many of the blocks handed out the caller's thread sieved itself:
    // all of them without helpers, with helpers those whose condition
    // changed after a helper had searched them.
    [[nodiscard]] std::uint64_t sievedHere() const { return sievedHere_; }

    // The helpers worth starting here: one for each core this process may
    // run on, or none where it may run on one only.
    static unsigned helpersForThisMachine();
    // The cores this process may run on (its affinity mask where the system
    // has one), at least 1.
    static unsigned coresForThisMachine();
    // The helpers for a search on `threads` cores: none on one.
    static unsigned helpersForThreads(unsigned threads) { return threads > 1 ? threads : 0; }

    // How many helpers all ranges together may have running: searches
    // nested in a window's event loop each start their own, and sixteen of
    // them must not start a thousand threads. More helpers than cores gain
    // nothing; up to this many lose little.
    static unsigned mostHelpersRunning();

private:
    // A range added, with where its blocks and batches lie among all of them.
    struct Range {
        std::uint64_t first;
        std::uint64_t last;
        std::uint64_t firstBlock; // the blocks of all ranges, counted together
        std::uint64_t firstBatch;
    };

    // The hits of a batch of blocks, or of one block.
    struct Slot {
        std::vector<std::uint64_t> hits;
        std::vector<std::uint64_t> largePrimes;
        std::vector<std::uint64_t> sigmas;
        std::vector<std::size_t> ends;        // where each block's hits end
        std::vector<std::uint64_t> checksums; // each block's
        SearchCondition condition;            // the one its hits were found under

        void clear() {
            hits.clear();
            largePrimes.clear();
            sigmas.clear();
            ends.clear();
            checksums.clear();
        }
    };

    // A sieve, with room for the hits of one block.
    struct Worker {
        DivisorSumSieve sieve;
        std::unique_ptr<std::uint64_t[]> found;
    };

    // Makes the caller's sieve, then the helpers: as many as asked for,
    // but none for fewer than two batches of `blocks`.
    void startHelpers(unsigned helpers, std::uint64_t blocks);
    void help(unsigned first, unsigned stride);
    void stop();
    // Sieves the block from `start` with `worker` and appends its hits under
    // the slot's condition to the slot's; the blocks that follow it without
    // a jump end at `reach` (DivisorSumSieve::sieveBlock).
    void sieveInto(Worker& worker, std::uint64_t start, std::uint64_t last, std::uint64_t reach,
                   Slot& slot) const;
    // The range that holds a block or a batch; the ranges before the caller's
    // are never asked for again.
    [[nodiscard]] const Range& rangeOfBlock(std::uint64_t block) const;
    [[nodiscard]] const Range& rangeOfBatch(std::uint64_t batch) const;
    [[nodiscard]] static std::uint64_t blockStart(const Range& range, std::uint64_t block) {
        return range.first + (block - range.firstBlock) * DivisorSumSieve::kBlockSize;
    }
    Block handOut(const Range& range, std::uint64_t block, const Slot& slot,
                  std::size_t inSlot) const;
    // The block sieved on the caller's thread, its hits under `condition`.
    Block sieveHere(const Range& range, std::uint64_t block, const SearchCondition& condition);
    // At the first block of a batch: the batches before it are done with,
    // and their slots free for their helpers' next batches.
    void releaseBatchesBefore(std::uint64_t batch);

    std::uint64_t limit_;
    std::uint64_t blocksPerBatch_; // enough that finding the walks' places anew costs little
    std::vector<Slot> slots_;
    std::vector<Worker> workers_; // one for each helper, and the caller's last
    Slot own_;                    // the caller's, for a block it sieves itself
    std::uint64_t handedOut_ = 0; // blocks handed to the caller so far
    std::uint64_t added_ = 0;     // blocks of the ranges added
    std::uint64_t sievedHere_ = 0;
    // Shared with the helpers, under the mutex: the ranges, how many batches
    // they hold and whether more follow; which batch each slot holds, how
    // many batches the caller is done with, and the condition it asked with
    // last; and whether to stop, which they look at after every block.
    std::mutex mutex_;
    std::condition_variable sieved_; // a slot holds its next batch
    std::unique_ptr<std::condition_variable[]>
        released_; // one a helper: its slot is free, or work came
    std::vector<Range> ranges_;
    std::uint64_t batches_ = 0;
    bool finished_ = false;
    std::vector<std::uint64_t> held_;
    std::uint64_t releasedBatches_ = 0;
    SearchCondition condition_;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> helpers_;
    unsigned reserved_ = 0; // of mostHelpersRunning()
};

} // namespace quandrelle
