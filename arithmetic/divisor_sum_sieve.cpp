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
// p is its own inverse modulo 8 for odd p, and 3 → 6 → 12 → 24 → 48 bits.
std::uint32_t inverseModulo2To32(std::uint32_t odd) {
    std::uint32_t inverse = odd;
    for (int step = 0; step < 4; ++step) {
        inverse *= 2 - odd * inverse;
    }
    return inverse;
}

} // namespace

DivisorSumSieve::DivisorSumSieve(std::uint32_t limit)
    : limit_(limit), cofactor_(kBlockSize), sigma_(kBlockSize) {
    assert(limit <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
    const std::uint32_t root = integerSquareRoot(limit);
    std::vector<bool> composite(root + 1, false);
    for (std::uint32_t p = 3; p <= root; p += 2) {
        if (composite[p]) {
            continue;
        }
        primes_.push_back(
            {p, inverseModulo2To32(p), std::numeric_limits<std::uint32_t>::max() / p});
        for (std::uint32_t m = p * p; m <= root; m += 2 * p) {
            composite[m] = true;
        }
    }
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
        cofactor_[i] = n >> twos;
        sigma_[i] = (std::uint64_t{2} << twos) - 1;
    }
    const std::uint32_t last = blockEnd_ - 1;
    for (const OddPrime& p : primes_) {
        if (static_cast<std::uint64_t>(p.prime) * p.prime > last) {
            break;
        }
        const std::uint32_t firstMultiple = (start + p.prime - 1) / p.prime * p.prime;
        for (std::uint32_t i = firstMultiple - start; i < count; i += p.prime) {
            std::uint32_t rest = cofactor_[i] * p.inverse;
            std::uint64_t power = p.prime;
            std::uint64_t powerSum = 1 + power;
            while (rest * p.inverse <= p.maxQuotient) {
                rest *= p.inverse;
                power *= p.prime;
                powerSum += power;
            }
            cofactor_[i] = rest;
            sigma_[i] *= powerSum;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (cofactor_[i] > 1) {
            sigma_[i] *= cofactor_[i] + std::uint64_t{1};
        }
    }
}

} // namespace quandrelle
