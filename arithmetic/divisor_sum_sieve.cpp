// SPDX-License-Identifier: GPL-3.0-or-later
#include "divisor_sum_sieve.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

namespace quandrelle {

namespace {

std::uint32_t integerSquareRoot(std::uint32_t n) {
    auto root = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(n)));
    while (static_cast<std::uint64_t>(root) * root > n) {
        --root;
    }
    while (static_cast<std::uint64_t>(root + 1) * (root + 1) <= n) {
        ++root;
    }
    return root;
}

// Newton's iteration doubles the number of correct low bits each step:
// p is its own inverse modulo 8 for odd p, and 3 → 6 → 12 → 24 → 48 → 96 bits.
template <typename Word> Word inverseModulo2ToBits(Word odd) {
    Word inverse = odd;
    for (int step = 0; step < 5; ++step) {
        inverse *= 2 - odd * inverse;
    }
    return inverse;
}

} // namespace

DivisorSumSieve::DivisorSumSieve(std::uint32_t limit)
    : limit_(limit), entries_(std::make_unique_for_overwrite<Entry[]>(kBlockSize)) {
    assert(limit <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
    const std::uint32_t root = integerSquareRoot(limit);
    std::vector<bool> composite(root + 1, false);
    for (std::uint32_t p = 3; p <= root; p += 2) {
        if (composite[p]) {
            continue;
        }
        for (std::uint32_t m = p * p; m <= root; m += 2 * p) {
            composite[m] = true;
        }
        // σ(p^(k−1)) = sumBefore becomes σ(p^k) = sum: shifting out the
        // power of two of sumBefore is exact, and its odd part is divided
        // out by multiplying with its inverse modulo 2^64.
        const std::uint32_t inverse = inverseModulo2ToBits(p);
        std::uint64_t sumBefore = 1;
        for (std::uint64_t power = p; power <= limit; power *= p) {
            const std::uint64_t sum = sumBefore + power;
            const int shift = std::countr_zero(sumBefore);
            walks_.push_back({p, static_cast<std::uint32_t>(power), inverse, 0, shift,
                              inverseModulo2ToBits(sumBefore >> shift) * sum});
            sumBefore = sum;
        }
    }
}

void DivisorSumSieve::sieveBlock(std::uint32_t start) {
    assert(start >= 1 && start <= limit_ && start >= blockEnd_);
    blockStart_ = start;
    blockEnd_ = start + std::min(kBlockSize, limit_ - start + 1);
    const std::uint32_t count = blockEnd_ - blockStart_;

    // The power of two comes straight from the trailing zero bits.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t n = start + i;
        const int twos = std::countr_zero(n);
        entries_[i].cofactor = n >> twos;
        entries_[i].sigma = (std::uint64_t{2} << twos) - 1;
    }
    // No step of a walk depends on a comparison, so nothing waits on a
    // mispredicted branch; a number has a higher power of p exactly when a
    // later walk of p visits it. A prime above √last divides a number of this
    // block at most once, and then is its cofactor: the last step below finds
    // it without a walk. Blocks usually follow each other and each walk goes
    // on where it stopped; a walk that is new, or was left behind by a jump
    // or by the blocks it skipped, finds its first multiple anew.
    const std::uint32_t last = blockEnd_ - 1;
    for (Walk& walk : walks_) {
        if (std::uint64_t{walk.prime} * walk.prime > last) {
            break; // the walks of all larger primes follow
        }
        if (walk.next < start) {
            walk.next = (start + walk.step - 1) / walk.step * walk.step;
        }
        std::uint32_t i = walk.next - start;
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
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries_[i].cofactor > 1) {
            entries_[i].sigma *= entries_[i].cofactor + std::uint64_t{1};
        }
    }
}

} // namespace quandrelle
