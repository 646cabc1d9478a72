// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The range search's arithmetic for every n from 2 up to a limit: σ(n), the
// large prime factor of n, and the numbers that meet the search condition,
// handed out a block at a time and in order.
//
// Sieving is nearly all of a search's arithmetic, and a block does not depend
// on the blocks before it. So where the machine has more than one core, helper
// threads sieve the next blocks ahead while the caller works on the block at
// hand, and find their hits under the condition the caller gave last. They
// work in batches of consecutive blocks, so that handing over, and finding
// the walks' places at the start of a batch, cost little beside the
// sieving: helper h of T sieves the batches
// h, h + T, h + 2T, … with a sieve of its own and leaves each batch's hits,
// with their large prime factors, in slot h or h + T by turns, so that it
// stays at most two of its batches ahead. What the caller receives is that
// small list, block after block; where its condition has changed since a
// helper found a block's hits, it sieves the block anew itself, so that
// every block's hits are those of the condition it asks with. With one core
// (or no helper) the caller's thread sieves each block when it asks for it.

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
    // Blocks of DivisorSumSieve::kBlockSize numbers from `first` up to
    // `limit` (1 ≤ first, limit ≤ DivisorSumSieve::kLargestLimit), the k-th
    // (from 0) starting at first + k · kBlockSize, searched under
    // `condition` until the caller says otherwise; up to `helpers` threads
    // sieve ahead (none are started for fewer than two batches, none beyond
    // what all ranges together may have running, and none where the system
    // gives no thread).
    SieveAhead(std::uint64_t first, std::uint64_t limit, unsigned helpers,
               const SearchCondition& condition);
    SieveAhead(const SieveAhead&) = delete;
    SieveAhead& operator=(const SieveAhead&) = delete;
    SieveAhead(SieveAhead&&) = delete;
    SieveAhead& operator=(SieveAhead&&) = delete;
    // Stops the helpers: it waits at most for the block each is sieving
    // now, and no thread of this object works once it returns.
    ~SieveAhead();

    struct Block {
        std::uint64_t start; // the block's numbers: start ≤ n < end
        std::uint64_t end;
        std::span<const std::uint64_t> hits;        // those that meet the condition, ascending
        std::span<const std::uint64_t> largePrimes; // DivisorSumSieve::largePrime of each hit
    };

    // The next block with its hits under `condition`, which the helpers take
    // for the blocks they sieve from now on. Valid until the next call of
    // next() or ready(); called only while blocks remain, that is while the
    // last block handed out ended at or below the limit.
    Block next(const SearchCondition& condition);

    // Whether next() would hand out a block without waiting for a helper,
    // after waiting up to `patience` for one: a caller that must stay
    // responsive (to Ctrl+C, say) waits in slices. Called only while blocks
    // remain.
    bool ready(std::chrono::milliseconds patience);

    // How many helpers this range has running.
    [[nodiscard]] unsigned helpers() const { return static_cast<unsigned>(helpers_.size()); }
    // How many of the blocks handed out the caller's thread sieved itself:
    // all of them without helpers, with helpers those whose condition
    // changed after a helper had searched them.
    [[nodiscard]] std::uint64_t sievedHere() const { return sievedHere_; }

    // The helpers worth starting here: one for each core this process may
    // run on, or none where it may run on one only.
    static unsigned helpersForThisMachine();

    // How many helpers all ranges together may have running: searches
    // nested in a window's event loop each start their own, and sixteen of
    // them must not start a thousand threads. More helpers than cores gain
    // nothing; up to this many lose little.
    static unsigned mostHelpersRunning();

private:
    // The hits of a batch of blocks, or of one block.
    struct Slot {
        std::vector<std::uint64_t> hits;
        std::vector<std::uint64_t> largePrimes;
        std::vector<std::size_t> ends; // where each block's hits end
        SearchCondition condition;     // the one its hits were found under

        void clear() {
            hits.clear();
            largePrimes.clear();
            ends.clear();
        }
    };

    // A sieve, with room for the hits of one block.
    struct Worker {
        DivisorSumSieve sieve;
        std::unique_ptr<std::uint64_t[]> found;
    };

    void help(unsigned first, unsigned stride);
    // At the first block of a batch: the batch handed out before is done
    // with, and its slot free for its helper's next batch.
    void releaseBatchBefore(std::uint64_t block);
    void stop();
    // Sieves the block with `worker` and appends its hits under the slot's
    // condition to the slot's.
    void sieveInto(Worker& worker, std::uint64_t block, Slot& slot) const;
    [[nodiscard]] std::uint64_t blockStart(std::uint64_t block) const {
        return first_ + block * DivisorSumSieve::kBlockSize;
    }
    Block handOut(std::uint64_t block, const Slot& slot, std::size_t from, std::size_t to) const;
    // The block sieved on the caller's thread, its hits under `condition`.
    Block sieveHere(std::uint64_t block, const SearchCondition& condition);

    std::uint64_t first_;
    std::uint64_t limit_;
    std::uint64_t blocks_;         // how many blocks the range has
    std::uint64_t blocksPerBatch_; // enough that finding the walks' places anew costs little
    std::uint64_t batches_;        // how many batches
    std::vector<Slot> slots_;
    std::vector<Worker> workers_; // one for each helper, and the caller's last
    Slot own_;                    // the caller's, for a block it sieves itself
    std::uint64_t handedOut_ = 0; // blocks handed to the caller so far
    std::uint64_t sievedHere_ = 0;
    // Shared with the helpers, under the mutex: which batch each slot holds,
    // how many blocks the caller has asked for, and the condition it asked
    // with last; and whether to stop, which they look at after every block.
    std::mutex mutex_;
    std::condition_variable sieved_;                      // a slot holds its next batch
    std::unique_ptr<std::condition_variable[]> released_; // one a helper: its slot is free
    std::vector<std::uint64_t> held_;
    std::uint64_t asked_ = 0;
    SearchCondition condition_;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> helpers_;
    unsigned reserved_ = 0; // of mostHelpersRunning()
};

} // namespace quandrelle
