// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_in_parts.hpp"

#include "part_sieve.hpp"
#include "progress_line.hpp"

#include <chrono>
#include <thread>

namespace quandrelle {

namespace {
// How long the loop waits for the helpers before it looks at the stop again;
// shorter where other processes' messages wait for an answer.
constexpr std::chrono::milliseconds kWaitSlice{50};
constexpr std::chrono::milliseconds kExchangeSlice{5};
constexpr std::chrono::milliseconds kIdle{2};
} // namespace

int searchInParts(const SearchRequest& request, const SearchWay& way, const PartPlan& plan,
                  PartOutput& output, PartHandout handout, std::FILE* progress,
                  const std::atomic<int>& stop, unsigned helpers, PartExchange* exchange) {
    PartSieve sieve(request, way, plan, helpers);
    const std::uint64_t first = handout.empty() ? request.from : plan.first(handout.next);
    const std::uint64_t last = handout.empty() ? request.to : plan.last(handout.end - 1);
    ProgressLine shown(progress, first, last);
    if (output.linesOnTerminal()) {
        output.beforeLines([&shown] { shown.clear(); });
    }
    bool good = true;
    int status = 0;
    while (good && !output.complete()) {
        status = stop.load();
        if (status == 0 && exchange != nullptr) {
            status = exchange->exchange(output, handout);
        }
        if (status != 0) {
            break;
        }
        while (!handout.empty() && sieve.wantsMore()) {
            sieve.add(handout.take());
        }
        if (!sieve.idle() && output.takes(sieve.current())) {
            if (std::optional<Piece> piece =
                    sieve.step(exchange != nullptr ? kExchangeSlice : kWaitSlice)) {
                output.add(std::move(*piece));
            }
        } else {
            std::this_thread::sleep_for(kIdle);
        }
        // Once every part is handed out, each that ends is kept at once:
        // the search is about to end.
        good = output.keep(handout.empty() && sieve.idle());
        shown.update(exchange != nullptr ? output.nextNumber() : sieve.next());
    }
    if (status == 0 && !output.complete()) {
        // A write that waited for a reader may have been given up for a
        // stop that came meanwhile.
        status = stop.load();
    }
    if (status != 0) {
        // What this process found of the part in progress still goes out,
        // where lines go out as they come.
        if (std::optional<Piece> rest = sieve.rest();
            rest && exchange == nullptr && output.takes(rest->part)) {
            output.add(std::move(*rest));
        }
        shown.eraseLine(); // and the "^C" a terminal echoed
    }
    shown.clear();
    good = output.finish() && good;
    if (status != 0) {
        return status;
    }
    return good ? 0 : 1;
}

} // namespace quandrelle
