// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// σ(n) for every n of a range, a block of consecutive numbers at a time.
//
// Trial division costs up to √n / 2 divisions per number; the range search
// instead sieves a block of numbers with the primes up to √limit. Each number
// keeps the cofactor not yet divided out; walking the multiples of each prime
// divides its power out of them and multiplies 1 + p + … + p^k into their σ.
// Whatever cofactor remains above 1 is a single prime larger than √limit. A
// block of 2^14 numbers keeps the working array (256 KiB) in the L2 cache.
//
// A prime below the block size visits every block, and walks its multiples
// there. A larger one (only limits above 2^28 have them) skips most blocks:
// it waits in the bucket of the block its next multiple falls in, so that a
// block costs only the primes that divide one of its numbers, and the cost
// per number grows as log log limit, however many primes the limit needs.

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

namespace quandrelle {

class DivisorSumSieve {
public:
    static constexpr std::uint32_t kBlockSize = 1U << 14;
    // The largest limit: σ(n) < 6.9·n < 2^63 there (Robin's inequality), a
    // prime up to √limit fits 32 bits, and the primes up to √limit
    // (50,847,534 of them) take 203 MB, shared by every copy of a sieve;
    // the buckets of a sieve hold at most 8 bytes for each, fewer where it
    // is given a reach (see Chunk).
    static constexpr std::uint64_t kLargestLimit = 1'000'000'000'000'000'000;

    // Prepares for numbers from 1 up to `limit` (at most kLargestLimit).
    explicit DivisorSumSieve(std::uint64_t limit);
    // A sieve that goes on as `other` would, with a working array and
    // buckets of its own, and the same list of large primes: finding the
    // primes up to √limit anew takes a tenth of a second near 10^16.
    DivisorSumSieve(const DivisorSumSieve& other);
    DivisorSumSieve& operator=(const DivisorSumSieve&) = delete;
    // A moved-from sieve is only destroyed or assigned to.
    DivisorSumSieve(DivisorSumSieve&&) = default;
    DivisorSumSieve& operator=(DivisorSumSieve&&) = default;
    ~DivisorSumSieve() = default;

    // Sieves the block of up to kBlockSize numbers from `start`, not beyond
    // `last` (start ≤ last ≤ the limit). Blocks go upwards: `start` lies at or
    // beyond the end of the block sieved before; usually it is that end, and
    // every prime goes on walking from where it stopped.
    void sieveBlock(std::uint64_t start, std::uint64_t last) { sieveBlock(start, last, limit_); }
    void sieveBlock(std::uint64_t start) { sieveBlock(start, limit_, limit_); }
    // The same, for a caller whose blocks that follow this one end at
    // `reach` (last ≤ reach ≤ the limit), and that then jumps: the large
    // primes with no multiple up to `reach` are not placed in buckets at
    // all. A helper that sieves a short batch and then jumps ahead past the
    // other helpers' batches places a few hundred thousand primes, not
    // millions (near 10^16, where placing them all costs as much as
    // sieving four million numbers). A block beyond the reach of the blocks
    // before it, or with a farther reach, is taken as a jump.
    void sieveBlock(std::uint64_t start, std::uint64_t last, std::uint64_t reach) {
        sieveBlock(start, last, reach, nullptr, nullptr);
    }

    // A condition on σ that the last pass over a block tests as it finishes
    // each σ, so that σ is read once: σ(n) − (slope·n + offset) ≤ width,
    // modulo 2^64, for lowest ≤ n ≤ highest (SearchCondition::line).
    struct Line {
        std::uint64_t slope;
        std::uint64_t offset;
        std::uint64_t width;
        std::uint64_t lowest;
        std::uint64_t highest;
    };
    // The same, and the numbers of the block that meet `line`, ascending, in
    // `hits`, which has room for a block; returns how many there are.
    std::size_t sieveBlock(std::uint64_t start, std::uint64_t last, std::uint64_t reach,
                           const Line* line, std::uint64_t* hits);

    // The numbers of the block sieved last: blockStart() ≤ n < blockEnd().
    [[nodiscard]] std::uint64_t blockStart() const { return blockStart_; }
    [[nodiscard]] std::uint64_t blockEnd() const { return blockEnd_; }

    // σ(n) for a number of the block sieved last.
    [[nodiscard]] std::uint64_t sigma(std::uint64_t n) const {
        assert(n >= blockStart_ && n < blockEnd_);
        return entries_[n - blockStart_].sigma;
    }

    // What is left of n, a number of the block sieved last, once the primes
    // that walked this block are divided out: 1, or n's largest prime
    // factor, which then divides n once and lies above √(blockEnd() − 1).
    // A prime walks a block whose last number reaches its square, or when it
    // is at least kBlockSize; so in blocks from 2^28 on, what is left is 1
    // or n's one prime factor above √limit. In the first blocks a prime below
    // √limit may be left (for limit 10^5, largePrime(131) is 131), and a
    // prime factor between √n and √limit may be divided out (for limit 100,
    // largePrime(6) is 1, not 3).
    [[nodiscard]] std::uint64_t largePrime(std::uint64_t n) const {
        assert(n >= blockStart_ && n < blockEnd_);
        return entries_[n - blockStart_].cofactor;
    }

    // A checksum of σ over the block sieved last: the sum of σ(n)·(2n + 1)
    // modulo 2^64. Blocks add up to the checksum of any range, however it is
    // cut into blocks; and a single wrong σ changes it, since 2n + 1 is odd
    // and so invertible modulo 2^64, while σ < 2^63 changes by less than 2^64.
    [[nodiscard]] std::uint64_t checksum() const { return checksum_; }

    // How many primes and prime powers walk each block, and how many primes
    // wait in buckets: what finding every first multiple anew costs when a
    // block does not follow the one before.
    [[nodiscard]] std::size_t walkCount() const { return walks_.size() + largePrimes_->size(); }

private:
    // The multiples of one odd prime power p^k below the block size, or of
    // a prime's higher power: each gets p divided out of its cofactor, and
    // its σ so far, which holds 1 + p + … + p^(k−1), has that sum exchanged
    // for 1 + p + … + p^k (for k = 1: multiplied by 1 + p).
    struct Walk {
        std::uint64_t step;    // p^k
        std::uint64_t inverse; // p · inverse ≡ 1 (mod 2^64): dividing by p is a product
        std::uint64_t next;    // the next multiple of step still to visit
        std::uint64_t multiplier;
        std::uint32_t prime; // p
        int shift;           // σ ↦ (σ >> shift) · multiplier is the exchange
    };
    // A prime of at least the block size, waiting in the bucket of the block
    // of its next multiple, at `offset` in that block. It divides its whole
    // power out at each visit. Eight bytes, for there are millions of them
    // in the buckets of every sieve (5.8 million up to √10^16): its inverse
    // modulo 2^64, which divides by it, is lifted at each visit from the
    // low 16 bits kept here, in two steps of Newton's iteration.
    struct LargePrime {
        std::uint32_t prime;
        std::uint16_t offset;
        std::uint16_t inverse; // prime · inverse ≡ 1 (mod 2^16)
    };
    static_assert(sizeof(LargePrime) == 8);
    // A bucket is a list of chunks, its newest first, every older one full.
    // Chunks come from the sieve's own free list and go back to it once
    // their bucket's block is sieved: nothing is moved or allocated once the
    // list holds as many as the buckets need at once, and nothing returns to
    // the system, whose fresh pages cost (about 15 µs each on the build
    // machines) and whose mapping lock eight helpers would share. Each
    // bucket holds its primes and at most one chunk partly filled: the
    // memory is 8 bytes for each large prime and at most 2 KiB for each
    // bucket more (up to 10^16: 46 MB and 12.5 MB).
    static constexpr std::size_t kChunkBytes = 2048;
    struct alignas(kChunkBytes) Chunk {
        Chunk* older; // the bucket's next chunk, or in the free list the next free one
        LargePrime primes[(kChunkBytes - sizeof(void*)) / sizeof(LargePrime)];
    };
    static_assert(sizeof(Chunk) == kChunkBytes);
    // Where a bucket's next prime goes: past the last prime of its newest
    // chunk, or null for an empty bucket. The end of a chunk is the start of
    // the next multiple of kChunkBytes, so that a full chunk and an empty
    // bucket both end on kChunkBytes.
    static Chunk* chunkOf(LargePrime* end) {
        const std::uintptr_t past = (reinterpret_cast<std::uintptr_t>(end) - 1) & (kChunkBytes - 1);
        return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(end) - 1 - past);
    }
    void addLargePrime(std::size_t bucket, LargePrime large) {
        LargePrime*& end = bucketEnds_[bucket];
        if ((reinterpret_cast<std::uintptr_t>(end) & (kChunkBytes - 1)) == 0) [[unlikely]] {
            Chunk* chunk = takeChunk();
            chunk->older = end == nullptr ? nullptr : chunkOf(end);
            end = chunk->primes;
        }
        *end++ = large;
    }
    Chunk* takeChunk();
    // Gives the chunks of the bucket that ends at `end` back to the free list.
    void releaseBucket(LargePrime* end);
    void placeLargePrimes(std::uint64_t start);

    std::uint64_t limit_;
    std::vector<Walk> walks_; // each prime's powers in ascending order
    // Every large prime, for a block after a jump; the same for every copy.
    std::shared_ptr<const std::vector<std::uint32_t>> largePrimes_;
    // The bucket (bucket_ + d) % size holds the large primes whose next
    // multiple lies d blocks after the current one.
    std::vector<LargePrime*> bucketEnds_;
    std::size_t bucket_ = 0;
    Chunk* freeChunks_ = nullptr;
    std::vector<std::unique_ptr<Chunk[]>> chunkSlabs_; // every chunk, each slab of kSlabChunks
    static constexpr std::size_t kSlabChunks = 64;
    // σ so far and the cofactor not yet divided out, side by side: a prime
    // that walks its multiples touches one cache line per number.
    struct Entry {
        std::uint64_t sigma;
        std::uint64_t cofactor;
    };
    // Left uninitialised: every block writes the entries it uses before it
    // reads them, and memory that is never written costs no page.
    std::unique_ptr<Entry[]> entries_;
    std::uint64_t blockStart_ = 0;
    std::uint64_t blockEnd_ = 0;
    std::uint64_t reach_ = 0; // the large primes in buckets have their next multiple up to it
    std::uint64_t checksum_ = 0;
};

} // namespace quandrelle
