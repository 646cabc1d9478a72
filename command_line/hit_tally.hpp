// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many hits each pair (k1, k2) of a search with ranges has: what its
// --count writes, a line "k1 TAB k2 TAB hits" for each pair with hits in
// ascending order, and what a part of it hands on and its journal keeps,
// in the same lines.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace quandrelle {

class HitTally {
public:
    void add(std::int64_t k1, std::int64_t k2, std::uint64_t hits = 1) {
        counts_[{k1, k2}] += hits;
    }
    // Adds the counts of such lines; false, with nothing added, where they
    // are not exactly such lines.
    bool add(std::string_view lines);
    void add(const HitTally& other) {
        for (const auto& [pair, hits] : other.counts_) {
            counts_[pair] += hits;
        }
    }

    [[nodiscard]] std::string lines() const;
    [[nodiscard]] std::uint64_t total() const;
    [[nodiscard]] bool empty() const { return counts_.empty(); }
    void clear() { counts_.clear(); }

private:
    std::map<std::pair<std::int64_t, std::int64_t>, std::uint64_t> counts_;
};

} // namespace quandrelle
