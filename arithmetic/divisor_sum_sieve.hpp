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

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

namespace quandrelle {

class DivisorSumSieve {
public:
    static constexpr std::uint32_t kBlockSize = 1U << 14;

    // Prepares for numbers from 1 up to `limit` (at most 2^31 − 1).
    explicit DivisorSumSieve(std::uint32_t limit);

    // Sieves the block of up to kBlockSize numbers from `start`, not beyond
    // the limit. Blocks go upwards: `start` lies at or beyond the end of the
    // block sieved before; usually it is that end, and every prime goes on
    // walking from where it stopped.
    void sieveBlock(std::uint32_t start);

    // The numbers of the block sieved last: blockStart() ≤ n < blockEnd().
    [[nodiscard]] std::uint32_t blockStart() const { return blockStart_; }
    [[nodiscard]] std::uint32_t blockEnd() const { return blockEnd_; }

    // σ(n) for a number of the block sieved last.
    [[nodiscard]] std::uint64_t sigma(std::uint32_t n) const {
        assert(n >= blockStart_ && n < blockEnd_);
        return entries_[n - blockStart_].sigma;
    }

    // What is left of n, a number of the block sieved last, once the sieve's
    // primes (those up to √limit) are divided out: 1, or the one prime factor
    // of n above √limit. A prime factor between √n and √limit is divided out
    // like any other (for limit 100, largePrime(6) is 1, not 3).
    [[nodiscard]] std::uint32_t largePrime(std::uint32_t n) const {
        assert(n >= blockStart_ && n < blockEnd_);
        return entries_[n - blockStart_].cofactor;
    }

private:
    // The multiples of one odd prime power p^k: each gets p divided out of its
    // cofactor, and its σ so far, which holds 1 + p + … + p^(k−1), has that
    // sum exchanged for 1 + p + … + p^k (for k = 1: multiplied by 1 + p).
    struct Walk {
        std::uint32_t prime;   // p
        std::uint32_t step;    // p^k
        std::uint32_t inverse; // p · inverse ≡ 1 (mod 2^32): dividing by p is a product
        std::uint32_t next;    // the next multiple of step still to visit
        int shift;             // σ ↦ (σ >> shift) · multiplier is the exchange
        std::uint64_t multiplier;
    };
    std::uint32_t limit_;
    std::vector<Walk> walks_; // each prime's powers in ascending order
    // σ so far and the cofactor not yet divided out, side by side: a prime
    // that walks its multiples touches one cache line per number.
    struct Entry {
        std::uint64_t sigma;
        std::uint32_t cofactor;
    };
    // Left uninitialised: every block writes the entries it uses before it
    // reads them, and memory that is never written costs no page.
    std::unique_ptr<Entry[]> entries_;
    std::uint32_t blockStart_ = 0;
    std::uint32_t blockEnd_ = 0;
};

} // namespace quandrelle
