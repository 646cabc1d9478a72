// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plain segmented sieve of σ(n), written apart from the program's own and
// sharing none of its code, to measure the program's sieve against: what a
// careful textbook sieve reaches with the same few techniques.
//
// - A pair {σ so far, cofactor not yet divided out} for every number of a
//   block of 2^14 numbers.
// - Every odd prime below the block size, and each of its powers, walks its
//   multiples in every block, where it goes on from where it stopped; an
//   exact division by p is a product with p's inverse modulo 2^64.
// - The primes from the block size up to √limit wait in a ring of buckets,
//   one for each block ahead, until the block of their next multiple. A
//   bucket is a list of fixed-size chunks taken from a free list, and an
//   emptied bucket gives its chunks back: nothing moves or is allocated once
//   the ring has filled.
// - A last pass without branches: a cofactor above 1 is one prime q, and σ
//   takes its factor 1 + q; the same pass counts the numbers with
//   σ(n) = (k1 + 1)·n + k2 and adds σ(n)·(2n + 1) into a checksum modulo 2^64.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace plain {

struct SieveResult {
    std::uint64_t hits = 0;     // n with S(n) = k1·n + k2
    std::uint64_t checksum = 0; // Σ σ(n)·(2n + 1) mod 2^64
};

class PlainSieve {
public:
    static constexpr std::uint32_t kBlock = 1U << 14;

    // For numbers up to `limit` (at most 10^18, where σ < 2^63).
    explicit PlainSieve(std::uint64_t limit) : limit_(limit) {
        auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(limit)));
        while (root * root > limit) {
            --root;
        }
        while ((root + 1) * (root + 1) <= limit) {
            ++root;
        }
        std::vector<bool> composite(root + 1, false); // 125 MB near 10^18
        for (std::uint64_t p = 3; p <= root; p += 2) {
            if (composite[p]) {
                continue;
            }
            for (std::uint64_t m = p * p; m <= root; m += 2 * p) {
                composite[m] = true;
            }
            if (p < kBlock) {
                addSmallPrime(p);
            } else {
                bigPrimes_.push_back(static_cast<std::uint32_t>(p));
            }
        }
        ring_.assign(root / kBlock + 2, Bucket{});
        entries_ = std::make_unique<Entry[]>(kBlock);
    }

    // The hits and checksum of first … last (1 ≤ first ≤ last ≤ limit), for
    // k1 and k2 with (k1 + 1)·n + k2 in [0, 2^64) over the range.
    SieveResult run(std::uint64_t first, std::uint64_t last, std::uint64_t k1, std::int64_t k2) {
        SieveResult result;
        start(first);
        const std::uint64_t slope = k1 + 1;
        std::uint64_t target = slope * first + static_cast<std::uint64_t>(k2);
        for (std::uint64_t low = first; low <= last; low += kBlock) {
            const auto count =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlock, last - low + 1));
            sieve(low, count);
            std::uint64_t odd = 2 * low + 1;
            std::uint64_t hits = 0;
            std::uint64_t sum = 0;
            for (std::uint32_t i = 0; i < count; ++i) {
                Entry& e = entries_[i];
                e.sigma *= e.cofactor + static_cast<std::uint64_t>(e.cofactor > 1);
                hits += static_cast<std::uint64_t>(e.sigma == target);
                sum += e.sigma * odd;
                target += slope;
                odd += 2;
            }
            result.hits += hits;
            result.checksum += sum;
            ++bucket_;
            if (bucket_ == ring_.size()) {
                bucket_ = 0;
            }
        }
        return result;
    }

private:
    struct Entry {
        std::uint64_t sigma;
        std::uint64_t cofactor;
    };
    // One power p^k of a small prime: its multiples get p divided out, and σ,
    // which holds 1 + … + p^(k−1) for p, gets 1 + … + p^k instead: shifted
    // by the twos of the old sum and multiplied by its odd part's inverse
    // times the new sum, which is exact because σ is a multiple of it.
    struct Walk {
        std::uint64_t step;
        std::uint64_t inverse; // of p modulo 2^64
        std::uint64_t factor;
        std::uint64_t prime;
        std::uint64_t offset; // of the next multiple in the block at hand
        int shift;
    };
    // A prime above the block size in the bucket of its next multiple's block.
    // Eight bytes: p's inverse is found again at each visit, from a seed
    // right modulo 2^5 in four steps of Newton's iteration.
    struct Big {
        std::uint32_t prime;
        std::uint32_t offset;
    };
    static constexpr std::uint32_t kChunkEntries = 1023; // a chunk of 8 KiB
    struct Chunk {
        Chunk* next; // older, all full
        Big entries[kChunkEntries];
    };
    // A bucket's newest chunk and how much of it is used: adding a prime
    // touches the ring and the chunk's end, not the chunk's head.
    struct Bucket {
        Chunk* newest = nullptr;
        std::uint32_t used = 0;
    };

    static std::uint64_t inverseOf(std::uint64_t odd) {
        std::uint64_t x = odd; // right modulo 2^3
        for (int i = 0; i < 5; ++i) {
            x *= 2 - odd * x;
        }
        return x;
    }

    void addSmallPrime(std::uint64_t p) {
        const std::uint64_t inverse = inverseOf(p);
        std::uint64_t before = 1;
        for (std::uint64_t power = p; power <= limit_; power *= p) {
            const std::uint64_t after = before + power;
            const int shift = std::countr_zero(before);
            walks_.push_back({power, inverse, inverseOf(before >> shift) * after, p, 0, shift});
            before = after;
            if (power > limit_ / p) {
                break;
            }
        }
    }

    Chunk* takeChunk() {
        if (free_ == nullptr) {
            constexpr std::size_t kSlab = 64;
            slabs_.push_back(std::make_unique<Chunk[]>(kSlab));
            for (std::size_t i = 0; i < kSlab; ++i) {
                slabs_.back()[i].next = free_;
                free_ = &slabs_.back()[i];
            }
        }
        Chunk* chunk = free_;
        free_ = chunk->next;
        return chunk;
    }

    void push(std::size_t bucket, const Big& big) {
        Bucket& b = ring_[bucket];
        if (b.newest == nullptr || b.used == kChunkEntries) {
            Chunk* fresh = takeChunk();
            fresh->next = b.newest;
            b.newest = fresh;
            b.used = 0;
        }
        b.newest->entries[b.used++] = big;
    }

    // Every walk and every big prime placed for a run from `first`.
    void start(std::uint64_t first) {
        for (Bucket& b : ring_) {
            Chunk*& head = b.newest;
            while (head != nullptr) {
                Chunk* next = head->next;
                head->next = free_;
                free_ = head;
                head = next;
            }
        }
        bucket_ = 0;
        for (Walk& walk : walks_) {
            walk.offset = (first + walk.step - 1) / walk.step * walk.step - first;
        }
        for (const std::uint32_t p : bigPrimes_) {
            const std::uint64_t offset = (first + p - 1) / p * p - first;
            if (first + offset <= limit_) {
                push(offset / kBlock, {p, static_cast<std::uint32_t>(offset % kBlock)});
            }
        }
    }

    void sieve(std::uint64_t low, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t n = low + i;
            const int twos = std::countr_zero(n);
            entries_[i].cofactor = n >> twos;
            entries_[i].sigma = (std::uint64_t{2} << twos) - 1;
        }
        // No block follows one cut short, so a walk moves on by a whole block.
        for (Walk& walk : walks_) {
            std::uint64_t i = walk.offset;
            if (walk.shift == 0) {
                for (; i < count; i += walk.step) {
                    entries_[i].cofactor *= walk.inverse;
                    entries_[i].sigma *= walk.factor;
                }
            } else {
                for (; i < count; i += walk.step) {
                    entries_[i].cofactor *= walk.inverse;
                    entries_[i].sigma = (entries_[i].sigma >> walk.shift) * walk.factor;
                }
            }
            walk.offset = i - kBlock; // used only where the block was whole
        }
        Chunk* chunk = ring_[bucket_].newest;
        std::uint32_t used = ring_[bucket_].used;
        ring_[bucket_] = Bucket{};
        while (chunk != nullptr) {
            for (std::uint32_t k = 0; k < used; ++k) {
                const Big big = chunk->entries[k];
                if (big.offset >= count) {
                    continue;
                }
                Entry& e = entries_[big.offset];
                const std::uint64_t p = big.prime;
                std::uint64_t inverse = (3 * p) ^ 2;
                inverse *= 2 - p * inverse;
                inverse *= 2 - p * inverse;
                inverse *= 2 - p * inverse;
                inverse *= 2 - p * inverse;
                std::uint64_t cofactor = e.cofactor * inverse;
                std::uint64_t power = p;
                std::uint64_t sum = 1 + p;
                std::uint64_t product = 0;
                while (!__builtin_mul_overflow(cofactor * inverse, p, &product)) {
                    cofactor *= inverse;
                    power *= p;
                    sum += power;
                }
                e.cofactor = cofactor;
                e.sigma *= sum;
                const std::uint64_t ahead = big.offset + p;
                if (low + ahead <= limit_) {
                    std::size_t bucket = bucket_ + ahead / kBlock;
                    if (bucket >= ring_.size()) {
                        bucket -= ring_.size();
                    }
                    push(bucket, {big.prime, static_cast<std::uint32_t>(ahead % kBlock)});
                }
            }
            Chunk* next = chunk->next;
            chunk->next = free_;
            free_ = chunk;
            chunk = next;
            used = kChunkEntries;
        }
    }

    std::uint64_t limit_;
    std::vector<Walk> walks_;
    std::vector<std::uint32_t> bigPrimes_;
    std::vector<Bucket> ring_;
    std::size_t bucket_ = 0;
    Chunk* free_ = nullptr;
    std::vector<std::unique_ptr<Chunk[]>> slabs_;
    std::unique_ptr<Entry[]> entries_;
};

} // namespace plain
