// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_and_search.hpp"

#include "progress_line.hpp"

#include "arithmetic/search_condition.hpp"
#include "arithmetic/sieve_ahead.hpp"
#include "commands/output_texts.hpp"

#include <chrono>
#include <cstddef>
#include <string>

namespace quandrelle {

namespace {

using Clock = std::chrono::steady_clock;

// How long the search waits for the helpers before it looks at the stop,
// the reader and the progress again.
constexpr std::chrono::milliseconds kWaitSlice{50};
// Lines reach the reader at least this often, and in pieces of some size
// when there are many.
constexpr std::chrono::milliseconds kFlushEvery{500};
constexpr std::size_t kFlushSize = std::size_t{1} << 16U;

} // namespace

int reportToOutput(std::uint64_t n, LineOutput& out) {
    return out.write(reportText(n).lines) ? 0 : 1;
}

int searchToOutput(const SearchRequest& request, LineOutput& out, std::FILE* progress,
                   const std::atomic<int>& stop, unsigned helpers) {
    std::string text = "\r\n" + std::string(kSearchStarted) + "\r\n";
    const SearchCondition condition(request.k1, request.k2);
    SieveAhead blocks(request.from, request.to, helpers, condition);
    ProgressLine shown(progress, request.from, request.to);
    const auto writeOut = [&] {
        shown.clear();
        const bool written = out.write(text);
        text.clear();
        return written;
    };
    Clock::time_point flushed = Clock::now();
    std::uint64_t next = request.from;
    int status = 0;
    while (next <= request.to) {
        status = stop.load();
        if (status != 0) {
            break;
        }
        if (blocks.ready(kWaitSlice)) {
            const SieveAhead::Block block = blocks.next(condition);
            for (std::size_t i = 0; i < block.hits.size(); ++i) {
                appendHitLine(text, block.hits[i], block.largePrimes[i]);
            }
            next = block.end;
        }
        const Clock::time_point now = Clock::now();
        if (text.size() >= kFlushSize || now - flushed >= kFlushEvery) {
            flushed = now;
            if ((!text.empty() && !writeOut()) || out.readerGone()) {
                break;
            }
        }
        shown.update(next);
    }
    if (next <= request.to) {
        // A write that waited for a reader may have been given up for a
        // stop that came meanwhile.
        status = stop.load();
    }
    if (status != 0) {
        // A terminal echoes Ctrl+C where its cursor stands.
        shown.eraseLine();
    }
    if (out.good()) {
        text += "\r\n" + (status == 0 ? std::string(kSearchFinished) : abortedLine(next)) + "\r\n";
        writeOut();
    }
    if (status != 0) {
        return status;
    }
    return out.good() ? 0 : 1;
}

} // namespace quandrelle
