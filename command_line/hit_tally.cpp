// SPDX-License-Identifier: GPL-3.0-or-later
#include "hit_tally.hpp"

#include <charconv>
#include <numeric>
#include <vector>

namespace quandrelle {

namespace {

// Reads the number at the start of `line` and drops it together with the `end` that must follow
// it. std::from_chars skips no blanks, takes no plus sign, and reports a number too large for
// `value` as an error, so loose spellings are refused. On false `line` is left as it was.
template <typename Whole> bool readField(std::string_view& line, char end, Whole& value) {
    const auto [ptr, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc{} || ptr == line.data() + line.size() || *ptr != end) {
        return false;
    }
    line.remove_prefix(static_cast<std::size_t>(ptr - line.data()) + 1);
    return true;
}

} // namespace

bool HitTally::add(std::string_view lines) {
    struct Count {
        std::int64_t k1;
        std::int64_t k2;
        std::uint64_t hits;
    };
    // Counts are collected here first and added once the whole text has parsed, so a bad third
    // line does not leave the first two in the tally.
    std::vector<Count> read;
    while (!lines.empty()) {
        Count count{};
        if (!readField(lines, '\t', count.k1) || !readField(lines, '\t', count.k2) ||
            !readField(lines, '\n', count.hits)) {
            return false;
        }
        read.push_back(count);
    }
    for (const Count& count : read) {
        add(count.k1, count.k2, count.hits);
    }
    return true;
}

std::string HitTally::lines() const {
    std::string text;
    // The map's order, k1 and then k2, makes equal tallies give equal text.
    for (const auto& [pair, hits] : counts_) {
        text += std::to_string(pair.first);
        text += '\t';
        text += std::to_string(pair.second);
        text += '\t';
        text += std::to_string(hits);
        text += '\n';
    }
    return text;
}

std::uint64_t HitTally::total() const {
    return std::accumulate(counts_.begin(), counts_.end(), std::uint64_t{0},
                           [](std::uint64_t sum, const auto& entry) { return sum + entry.second; });
}

} // namespace quandrelle
