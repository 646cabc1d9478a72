// SPDX-License-Identifier: GPL-3.0-or-later
#include "part_plan.hpp"

#include "arithmetic/divisor_sum_sieve.hpp"

#include <algorithm>
#include <bit>

namespace quandrelle {

PartPlan::PartPlan(std::uint64_t first, std::uint64_t last)
    : first_(first), last_(last), size_(DivisorSumSieve::kBlockSize), count_(0) {
    if (first > last) {
        return;
    }
    constexpr std::uint64_t kBlock = DivisorSumSieve::kBlockSize;
    const std::uint64_t blocks = (last - first) / kBlock + 1;
    const std::uint64_t wanted = std::bit_ceil((blocks + 255) / 256);
    // Beyond 2^40 blocks (1.8·10^16 numbers), parts grow so that a journal
    // keeps some million lines.
    const std::uint64_t most = std::max(
        std::uint64_t{1} << 18U, std::bit_ceil((blocks + (std::uint64_t{1} << 22U) - 1) >> 22U));
    size_ = std::clamp<std::uint64_t>(wanted, 16, most) * kBlock;
    count_ = (last - first) / size_ + 1;
}

} // namespace quandrelle
