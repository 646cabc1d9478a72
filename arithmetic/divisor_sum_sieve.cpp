// SPDX-License-Identifier: GPL-3.0-or-later
#include "divisor_sum_sieve.hpp"

#include "number_text.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <iterator>
#include <limits>

#include <primesieve.hpp>

namespace quandrelle {

namespace {

std::uint64_t integerSquareRoot(std::uint64_t n) {
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) {
        --root;
    }
    while ((root + 1) * (root + 1) <= n) {
        ++root;
    }
    return root;
}

// Newton's iteration doubles the number of correct low bits each step:
// p is its own inverse modulo 8 for odd p, and 3 → 6 → 12 → 24 → 48 → 96 bits.
std::uint64_t inverseModulo2To64(std::uint64_t odd) {
    std::uint64_t inverse = odd;
    for (int step = 0; step < 5; ++step) {
        inverse *= 2 - odd * inverse;
    }
    return inverse;
}

// The inverse of an odd number modulo 2^16: its own inverse modulo 8, and
// three steps of 3 → 6 → 12 → 24 bits.
std::uint16_t inverseModulo2To16(std::uint32_t odd) {
    std::uint32_t inverse = odd;
    for (int step = 0; step < 3; ++step) {
        inverse *= 2 - odd * inverse;
    }
    return static_cast<std::uint16_t>(inverse);
}

std::uint64_t firstMultipleFrom(std::uint64_t start, std::uint64_t step) {
    return (start + step - 1) / step * step;
}

} // namespace

DivisorSumSieve::DivisorSumSieve(std::uint64_t limit)
    : limit_(limit), entries_(std::make_unique_for_overwrite<Entry[]>(kBlockSize)) {
    assert(limit <= kLargestLimit);
    const std::uint64_t root = integerSquareRoot(limit);
    std::vector<std::uint32_t> largePrimes;
    // The odd primes up to √limit from primesieve: for 10^16, the 5.8 million
    // up to 10^8 make this constructor take 0.11 s, where a sieve of its own
    // made it take 0.43 s; for the window's 10^7 both take 0.2 ms.
    primesieve::iterator primes(3, root);
    for (std::uint64_t p = primes.next_prime(); p <= root; p = primes.next_prime()) {
        if (p >= kBlockSize) {
            largePrimes.push_back(static_cast<std::uint32_t>(p));
            continue;
        }
        // σ(p^(k−1)) = sumBefore becomes σ(p^k) = sum: shifting out the
        // power of two of sumBefore is exact, and its odd part is divided
        // out by multiplying with its inverse modulo 2^64.
        std::uint64_t sumBefore = 1;
        for (std::uint64_t power = p; power <= limit; power *= p) {
            const std::uint64_t sum = sumBefore + power;
            const int shift = std::countr_zero(sumBefore);
            walks_.push_back({power, inverseModulo2To64(p), 0,
                              inverseModulo2To64(sumBefore >> shift) * sum,
                              static_cast<std::uint32_t>(p), shift});
            sumBefore = sum;
        }
    }
    if (!largePrimes.empty()) {
        // A large prime's next multiple lies less than its own distance,
        // and so less than √limit, beyond the block at hand.
        bucketEnds_.assign(root / kBlockSize + 2, nullptr);
    }
    largePrimes_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(largePrimes));
}

DivisorSumSieve::DivisorSumSieve(const DivisorSumSieve& other)
    : limit_(other.limit_), walks_(other.walks_), largePrimes_(other.largePrimes_),
      bucketEnds_(other.bucketEnds_.size(), nullptr), bucket_(other.bucket_),
      entries_(std::make_unique_for_overwrite<Entry[]>(kBlockSize)), blockStart_(other.blockStart_),
      blockEnd_(other.blockEnd_), reach_(other.reach_), checksum_(other.checksum_) {
    std::copy(other.entries_.get(), other.entries_.get() + (blockEnd_ - blockStart_),
              entries_.get());
    for (std::size_t bucket = 0; bucket < bucketEnds_.size(); ++bucket) {
        for (LargePrime* end = other.bucketEnds_[bucket]; end != nullptr;) {
            Chunk* chunk = chunkOf(end);
            for (const LargePrime* large = chunk->primes; large != end; ++large) {
                addLargePrime(bucket, *large);
            }
            end = chunk->older == nullptr ? nullptr : std::end(chunk->older->primes);
        }
    }
}

DivisorSumSieve::Chunk* DivisorSumSieve::takeChunk() {
    if (freeChunks_ == nullptr) {
        chunkSlabs_.push_back(std::make_unique_for_overwrite<Chunk[]>(kSlabChunks));
        for (std::size_t i = 0; i < kSlabChunks; ++i) {
            chunkSlabs_.back()[i].older = freeChunks_;
            freeChunks_ = &chunkSlabs_.back()[i];
        }
    }
    Chunk* chunk = freeChunks_;
    freeChunks_ = chunk->older;
    return chunk;
}

void DivisorSumSieve::releaseBucket(LargePrime* end) {
    if (end == nullptr) {
        return;
    }
    Chunk* newest = chunkOf(end);
    Chunk* oldest = newest;
    while (oldest->older != nullptr) {
        oldest = oldest->older;
    }
    oldest->older = freeChunks_;
    freeChunks_ = newest;
}

void DivisorSumSieve::placeLargePrimes(std::uint64_t start) {
    for (LargePrime*& end : bucketEnds_) {
        releaseBucket(end);
        end = nullptr;
    }
    bucket_ = 0;
    for (const std::uint32_t prime : *largePrimes_) {
        const std::uint64_t next = firstMultipleFrom(start, prime);
        if (next <= reach_) {
            addLargePrime((next - start) / kBlockSize,
                          {prime, static_cast<std::uint16_t>((next - start) % kBlockSize),
                           inverseModulo2To16(prime)});
        }
    }
}

std::size_t DivisorSumSieve::sieveBlock(std::uint64_t start, std::uint64_t last,
                                        std::uint64_t reach, const Line* line,
                                        std::uint64_t* hits) {
    assert(start >= 1 && start <= last && last <= reach && reach <= limit_ && start >= blockEnd_);
    const bool follows =
        start == blockEnd_ && blockEnd_ - blockStart_ == kBlockSize && reach <= reach_;
    if (!follows) {
        reach_ = reach;
    }
    blockStart_ = start;
    blockEnd_ = start + std::min<std::uint64_t>(kBlockSize, last - start + 1);
    const auto count = static_cast<std::uint32_t>(blockEnd_ - blockStart_);

    // The power of two comes straight from the trailing zero bits.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t n = start + i;
        const int twos = std::countr_zero(n);
        entries_[i].cofactor = n >> twos;
        entries_[i].sigma = (std::uint64_t{2} << twos) - 1;
    }
    // No step of a walk depends on a comparison, so nothing waits on a
    // mispredicted branch; a number has a higher power of p exactly when a
    // later walk of p visits it. A prime above √largest divides a number of this
    // block at most once, and then is its cofactor: the last step below finds
    // it without a walk. Blocks usually follow each other and each walk goes
    // on where it stopped; a walk that is new, or was left behind by a jump
    // or by the blocks it skipped, finds its first multiple anew.
    const std::uint64_t largest = blockEnd_ - 1;
    for (Walk& walk : walks_) {
        if (std::uint64_t{walk.prime} * walk.prime > largest) {
            break; // the walks of all larger primes follow
        }
        if (walk.next < start) {
            walk.next = firstMultipleFrom(start, walk.step);
        }
        std::uint64_t i = walk.next - start;
        if (walk.shift == 0) { // mostly the prime itself, most of the work: σ times 1 + p
            for (; i < count; i += walk.step) {
                entries_[i].cofactor *= walk.inverse;
                entries_[i].sigma *= walk.multiplier;
            }
        } else {
            for (; i < count; i += walk.step) {
                entries_[i].cofactor *= walk.inverse;
                entries_[i].sigma = (entries_[i].sigma >> walk.shift) * walk.multiplier;
            }
        }
        walk.next = start + i;
    }
    if (!bucketEnds_.empty()) {
        const std::size_t buckets = bucketEnds_.size();
        if (follows) {
            bucket_ = bucket_ + 1 == buckets ? 0 : bucket_ + 1;
        } else {
            placeLargePrimes(start);
        }
        // Each visit divides the prime's whole power out. Multiplied by the
        // inverse, a multiple of the prime gives its quotient, any other
        // number one so large that times the prime it passes 2^64. A chunk
        // goes back to the free list once read: the primes it held are in
        // other buckets by then, at least one block on.
        LargePrime* end = bucketEnds_[bucket_];
        bucketEnds_[bucket_] = nullptr;
        while (end != nullptr) {
            Chunk* const chunk = chunkOf(end);
            for (const LargePrime* large = chunk->primes; large != end; ++large) {
                const std::uint64_t i = large->offset;
                if (i >= count) {
                    continue; // beyond a last block cut short; a jump follows
                }
                const std::uint64_t prime = large->prime;
                std::uint64_t inverse = large->inverse;
                inverse *= 2 - prime * inverse; // 32 bits
                inverse *= 2 - prime * inverse; // 64 bits
                Entry& entry = entries_[i];
                std::uint64_t cofactor = entry.cofactor * inverse;
                std::uint64_t power = prime;
                std::uint64_t sum = 1 + power;
                while (static_cast<UInt128>(cofactor * inverse) * prime >> 64U == 0)
                    [[unlikely]] {
                        cofactor *= inverse;
                        power *= prime;
                        sum += power;
                    }
                entry.cofactor = cofactor;
                entry.sigma *= sum;
                const std::uint64_t ahead = i + prime;
                if (start + ahead <= reach_) {
                    // At least one block on, so never into this bucket, and
                    // less than all the buckets on.
                    std::size_t bucket = bucket_ + ahead / kBlockSize;
                    bucket -= bucket >= buckets ? buckets : 0;
                    addLargePrime(bucket,
                                  {large->prime, static_cast<std::uint16_t>(ahead % kBlockSize),
                                   large->inverse});
                }
            }
            end = chunk->older == nullptr ? nullptr : std::end(chunk->older->primes);
            chunk->older = freeChunks_;
            freeChunks_ = chunk;
        }
    }
    // The large prime's factor 1 + q, and the checksum in the same pass:
    // reading σ once more for it alone would cost a few percent. Without a
    // branch: whether a number has a large prime is as good as random, and
    // a branch on it mispredicted every other time (a cofactor of 1 makes
    // the factor 1).
    std::uint64_t sum = 0;
    std::uint64_t odd = 2 * start + 1;
    if (line == nullptr) {
        for (std::uint32_t i = 0; i < count; ++i, odd += 2) {
            Entry& entry = entries_[i];
            entry.sigma *= entry.cofactor + static_cast<std::uint64_t>(entry.cofactor > 1);
            sum += entry.sigma * odd;
        }
        checksum_ = sum;
        return 0;
    }
    // The condition in the same pass. A hit is rare, and its branch well
    // predicted: writing every number where the next hit would go, to count
    // it only if it is one, cost a tenth more.
    const std::uint64_t lowest = std::max(line->lowest, start);
    const std::uint64_t end = std::min(line->highest + 1, blockEnd_);
    const std::uint64_t from = lowest < end ? lowest - start : 0;
    const std::uint64_t span = lowest < end ? end - lowest : 0;
    std::uint64_t target = line->slope * start + line->offset;
    std::size_t found = 0;
    for (std::uint32_t i = 0; i < count; ++i, odd += 2, target += line->slope) {
        Entry& entry = entries_[i];
        entry.sigma *= entry.cofactor + static_cast<std::uint64_t>(entry.cofactor > 1);
        sum += entry.sigma * odd;
        if (entry.sigma - target <= line->width && i - from < span) [[unlikely]] {
            hits[found++] = start + i;
        }
    }
    checksum_ = sum;
    return found;
}

} // namespace quandrelle
