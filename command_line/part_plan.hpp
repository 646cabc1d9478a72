// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a long search is cut into parts: the units that processes ask for,
// that a journal counts as done, and whose checksums two machines compare.
// Where a part begins and ends depends only on the search's range, never on
// how many processes, cores or machines search it, so that two runs of the
// same search keep the same journal.
//
// A part is a power of two of blocks: about a 256th of the range, so that a
// cluster's processes share the work evenly; at least 16 blocks (262,144
// numbers), so that a part is worth handing out; at most 2^18 blocks (4.3·10^9
// numbers, about a minute of one core near 10^16), so that an interruption
// loses little and a journal of [2, 10^16] stays at 2.3 million lines. A
// range beyond 2^40 blocks has parts of a 2^22nd of it, so that a journal of
// [2, 10^18] holds 3.6 million lines.

#include <cstdint>

namespace quandrelle {

class PartPlan {
public:
    // The parts of first … last (first ≤ last); or none where first > last.
    PartPlan(std::uint64_t first, std::uint64_t last);

    [[nodiscard]] std::uint64_t count() const { return count_; }
    [[nodiscard]] std::uint64_t size() const { return size_; }
    [[nodiscard]] std::uint64_t first(std::uint64_t part) const { return first_ + part * size_; }
    [[nodiscard]] std::uint64_t last(std::uint64_t part) const {
        return part + 1 == count_ ? last_ : first(part) + size_ - 1;
    }

private:
    std::uint64_t first_;
    std::uint64_t last_;
    std::uint64_t size_;
    std::uint64_t count_;
};

} // namespace quandrelle
