// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// σ(n) and the large prime factor of every n from 2 up to a limit, handed out
// a block at a time and in order, the way the range search reads them.
//
// Sieving is nearly all of a search's arithmetic, and a block does not depend
// on the blocks before it. So where the machine has more than one core, helper
// threads sieve the next blocks ahead while the caller works on the block at
// hand, each helper into slots of its own: helper h of T sieves the blocks
// h, h + T, h + 2T, … into slots h and h + T by turns, so that it stays at
// most two of its blocks ahead and the blocks waiting never take more than
// 2T · 256 KiB. The caller still receives block after block, and its thread
// is the only one that sees them; with one core (or no helper) it sieves each
// block itself when it asks for it, as a plain DivisorSumSieve does.

#include "divisor_sum_sieve.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace quandrelle {

class SieveAhead {
public:
    // Blocks of DivisorSumSieve::kBlockSize numbers from 2 up to `limit`
    // (1 ≤ limit ≤ 2^31 − 1), the k-th (from 0) starting at 2 + k · kBlockSize;
    // `helpers` threads sieve ahead (none are started for fewer than two
    // blocks, and none where the system gives no thread).
    SieveAhead(std::uint32_t limit, unsigned helpers);
    SieveAhead(const SieveAhead&) = delete;
    SieveAhead& operator=(const SieveAhead&) = delete;
    SieveAhead(SieveAhead&&) = delete;
    SieveAhead& operator=(SieveAhead&&) = delete;
    // Stops the helpers: it waits at most for the blocks they are sieving
    // now, and no thread of this object works once it returns.
    ~SieveAhead();

    // The next block, sieved: its numbers are blockStart() ≤ n < blockEnd().
    // Valid until the next call; called only while blocks remain, that is
    // while the last block handed out ended at or below the limit.
    const DivisorSumSieve& next();

    // The helpers worth starting here: one for each core this process may
    // run on, or none where it may run on one only.
    static unsigned helpersForThisMachine();

private:
    void help(unsigned first, unsigned stride);
    void stop();

    std::uint32_t blocks_; // how many blocks the range has
    std::vector<DivisorSumSieve> slots_;
    std::uint32_t handedOut_ = 0; // blocks handed to the caller so far
    // Shared with the helpers, under the mutex: which block each slot holds
    // sieved, how many blocks the caller has asked for, and whether to stop.
    std::mutex mutex_;
    std::condition_variable sieved_;   // a slot holds its next block
    std::condition_variable released_; // the caller moved on to another block
    std::vector<std::uint32_t> held_;
    std::uint32_t asked_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> helpers_;
};

} // namespace quandrelle
