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

// x ↦ x / divisor · factor for multiples x of divisor, without a division:
// shifting out the divisor's power of two is exact, and the odd part is
// divided out by multiplying with its inverse modulo 2^64.
class ExactQuotient {
public:
    ExactQuotient(std::uint64_t divisor, std::uint64_t factor)
        : shift_(std::countr_zero(divisor)),
          multiplier_(inverseModulo2ToBits(divisor >> shift_) * factor) {}
    std::uint64_t operator()(std::uint64_t x) const { return (x >> shift_) * multiplier_; }

private:
    int shift_;
    std::uint64_t multiplier_;
};

} // namespace

DivisorSumSieve::DivisorSumSieve(std::uint32_t limit) : limit_(limit), entries_(kBlockSize) {
    assert(limit <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
    const std::uint32_t root = integerSquareRoot(limit);
    std::vector<bool> composite(root + 1, false);
    for (std::uint32_t p = 3; p <= root; p += 2) {
        if (composite[p]) {
            continue;
        }
        primes_.push_back({p, inverseModulo2ToBits(p)});
        for (std::uint32_t m = p * p; m <= root; m += 2 * p) {
            composite[m] = true;
        }
    }
}

std::uint32_t DivisorSumSieve::firstMultipleIndex(std::uint32_t step) const {
    const std::uint32_t past = blockStart_ % step;
    return past == 0 ? 0 : step - past;
}

void DivisorSumSieve::sieveBlock(std::uint32_t start) {
    assert(start >= 1 && start <= limit_);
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
    // Each prime walks its multiples, then those of its square, cube, …: the
    // multiples of p get 1 + p into σ; at each higher power the sum so far
    // is exchanged for the next one by an exact division and a product. No
    // step depends on a comparison, so nothing waits on a mispredicted branch.
    const std::uint32_t last = blockEnd_ - 1;
    for (const OddPrime& p : primes_) {
        if (static_cast<std::uint64_t>(p.prime) * p.prime > last) {
            break;
        }
        for (std::uint32_t i = firstMultipleIndex(p.prime); i < count; i += p.prime) {
            entries_[i].cofactor *= p.inverse;
            entries_[i].sigma *= p.prime + 1;
        }
        std::uint64_t power = std::uint64_t{p.prime} * p.prime;
        std::uint64_t sumBefore = p.prime + 1;
        while (power <= last) {
            const std::uint64_t sum = sumBefore + power;
            const ExactQuotient next(sumBefore, sum);
            const auto step = static_cast<std::uint32_t>(power);
            for (std::uint32_t i = firstMultipleIndex(step); i < count; i += step) {
                entries_[i].cofactor *= p.inverse;
                entries_[i].sigma = next(entries_[i].sigma);
            }
            sumBefore = sum;
            power *= p.prime;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries_[i].cofactor > 1) {
            entries_[i].sigma *= entries_[i].cofactor + std::uint64_t{1};
        }
    }
}

} // namespace quandrelle
