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
// work in batches of kBlocksPerBatch consecutive blocks, so that handing
// over costs little beside the sieving: helper h of T sieves the batches
// h, h + T, h + 2T, … with a sieve of its own and leaves each batch's hits,
// with their large prime factors, in slot h or h + T by turns, so that it
// stays at most two of its batches ahead. What the caller receives is that
// small list, block after block; where its condition has changed since a
// helper found a block's hits, it sieves the block anew itself, so that
// every block's hits are those of the condition it asks with. With one core
// (or no helper) the caller's thread sieves each block when it asks for it.

#include "divisor_sum_sieve.hpp"
#include "search_condition.hpp"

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
    // Blocks of DivisorSumSieve::kBlockSize numbers from 2 up to `limit`
    // (1 ≤ limit ≤ 2^31 − 1), the k-th (from 0) starting at 2 + k · kBlockSize,
    // searched under `condition` until the caller says otherwise; `helpers`
    // threads sieve ahead (none are started for fewer than two batches, and
    // none where the system gives no thread).
    SieveAhead(std::uint32_t limit, unsigned helpers, const SearchCondition& condition);
    SieveAhead(const SieveAhead&) = delete;
    SieveAhead& operator=(const SieveAhead&) = delete;
    SieveAhead(SieveAhead&&) = delete;
    SieveAhead& operator=(SieveAhead&&) = delete;
    // Stops the helpers: it waits at most for the blocks they are sieving
    // now, and no thread of this object works once it returns.
    ~SieveAhead();

    struct Block {
        std::uint32_t start; // the block's numbers: start ≤ n < end
        std::uint32_t end;
        std::span<const std::uint32_t> hits;        // those that meet the condition, ascending
        std::span<const std::uint32_t> largePrimes; // DivisorSumSieve::largePrime of each hit
    };

    // The next block with its hits under `condition`, which the helpers take
    // for the blocks they sieve from now on. Valid until the next call;
    // called only while blocks remain, that is while the last block handed
    // out ended at or below the limit.
    Block next(const SearchCondition& condition);

    // The helpers worth starting here: one for each core this process may
    // run on, or none where it may run on one only.
    static unsigned helpersForThisMachine();

private:
    static constexpr std::uint32_t kBlocksPerBatch = 4;

    // The hits of a batch of blocks, or of one block.
    struct Slot {
        // Room for every number of a batch, left uninitialised: most of it is
        // never written, and so costs no memory.
        std::unique_ptr<std::uint32_t[]> hits;
        std::unique_ptr<std::uint32_t[]> largePrimes;
        std::uint32_t ends[kBlocksPerBatch] = {}; // where each block's hits end
        SearchCondition condition;                // the one its hits were found under
    };

    void help(unsigned first, unsigned stride);
    void stop();
    // Sieves the block with `sieve` and appends its hits under the slot's
    // condition to the slot's, from `at` on; returns where they end.
    std::uint32_t sieveInto(DivisorSumSieve& sieve, std::uint32_t block, Slot& slot,
                            std::uint32_t at) const;
    Block handOut(std::uint32_t block, const Slot& slot, std::uint32_t from,
                  std::uint32_t to) const;
    // The block sieved on the caller's thread, its hits under `condition`.
    Block sieveHere(std::uint32_t block, const SearchCondition& condition);

    std::uint32_t limit_;
    std::uint32_t blocks_;  // how many blocks the range has
    std::uint32_t batches_; // how many batches
    std::vector<Slot> slots_;
    std::vector<DivisorSumSieve> sieves_; // one for each helper, and the caller's last
    Slot own_;                            // the caller's, for a block it sieves itself
    std::uint32_t handedOut_ = 0;         // blocks handed to the caller so far
    // Shared with the helpers, under the mutex: which batch each slot holds,
    // how many blocks the caller has asked for, the condition it asked with
    // last, and whether to stop.
    std::mutex mutex_;
    std::condition_variable sieved_;                      // a slot holds its next batch
    std::unique_ptr<std::condition_variable[]> released_; // one a helper: its slot is free
    std::vector<std::uint32_t> held_;
    std::uint32_t asked_ = 0;
    SearchCondition condition_;
    bool stopping_ = false;
    std::vector<std::thread> helpers_;
};

} // namespace quandrelle
