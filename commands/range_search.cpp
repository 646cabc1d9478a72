// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.hpp"

#include "arithmetic/divisor_sum.hpp"
#include "arithmetic/divisor_sum_sieve.hpp"
#include "arithmetic/number_text.hpp"
#include "arithmetic/search_condition.hpp"
#include "arithmetic/sieve_ahead.hpp"
#include "commands/controls.hpp"
#include "commands/window_operations.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quandrelle {

namespace {

class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    DepthGuard(DepthGuard&&) = delete;
    DepthGuard& operator=(DepthGuard&&) = delete;
    ~DepthGuard() { --depth_; }

private:
    int& depth_;
};

} // namespace

void Commands::requestAbort() {
    window_.SetTag(Control::Command6, FormatPlain(0));
}

void Commands::search() {
    if (searchDepth_ >= kMaxSearchDepth) {
        return;
    }
    const DepthGuard level(searchDepth_);
    window_.AppendOutput(searchStartedText(kWindowLineBreak));
    // Read once: moving the scroll bar during the search changes only the text.
    const std::int32_t limit = RoundToInt32(ParseLeadingNumber(window_.Text(Control::txtGrenze)));
    const auto last = static_cast<std::uint32_t>(std::max(limit, 1));
    // Other cores sieve the next blocks and find their hits while this thread
    // pumps events and writes the lines of the block at hand; they start
    // once the condition is known.
    std::unique_ptr<SieveAhead> blocks;
    std::optional<SearchCondition> condition;
    std::string line;
    std::size_t found = 0; // hits so far
    const auto hitsSoFar = [&found] { return ", " + std::to_string(found) + " Treffer"; };
    for (std::uint64_t start = 2; start <= last; start += DivisorSumSieve::kBlockSize) {
        // The event pump is the only way the abort button, the coefficient
        // buttons, typing and the exit button reach the search, so the flag
        // and the coefficients are read at the first number and after every
        // pump that ran handlers, and apply from the number about to be
        // tested. The pump comes once per sieved block: a block takes well
        // under a millisecond, and the window looks for events no more often.
        if (window_.PumpEvents() || !condition) {
            if (window_.ending()) {
                return;
            }
            if (ParseLeadingNumber(window_.Tag(Control::Command6)) == 0) {
                window_.SetTag(Control::Command6, FormatPlain(1));
                window_.AppendOutput(searchAbortedText(start, kWindowLineBreak));
                window_.Announce(abortedLine(start) + hitsSoFar());
                return;
            }
            const double k2 = ParseLeadingNumber(window_.Text(Control::txtK2));
            const double k1 = ParseLeadingNumber(window_.Text(Control::txtK1));
            condition.emplace(k1, k2, last);
            if (!blocks) {
                blocks = std::make_unique<SieveAhead>(2, last, helpers_, *condition);
            }
        }
        const SieveAhead::Block block = blocks->next(*condition);
        for (std::size_t i = 0; i < block.hits.size(); ++i) {
            line.clear();
            appendHitLine(line, block.hits[i], block.largePrimes[i]);
            window_.AppendOutput(line);
        }
        found += block.hits.size();
    }
    window_.AppendOutput(searchFinishedText(kWindowLineBreak));
    window_.Announce(std::string(kSearchFinished) + hitsSoFar());
}

} // namespace quandrelle
