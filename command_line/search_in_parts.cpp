// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_in_parts.hpp"

#include "part_sieve.hpp"
#include "progress_line.hpp"

#include <chrono>

namespace quandrelle {

// Drives a resumable search with two counters: `added`, the parts handed to the sieve, and
// output.written(), the parts already out. Both start at the parts an earlier run finished, and
// `added` runs ahead as long as the sieve wants more. Steps of about 50 ms let a stop or a failed
// write end the loop soon.
int searchInParts(const SearchRequest& request, const PartPlan& plan, PartOutput& output,
                  std::FILE* progress, const std::atomic<int>& stop, unsigned helpers) {
    PartSieve sieve(request, plan, helpers);
    ProgressLine shown(progress, request.from, request.to);
    std::uint64_t added = output.written();
    bool good = true;
    int status = 0;
    while (good && output.written() < plan.count()) {
        status = stop.load();
        if (status != 0) {
            break;
        }
        while (added < plan.count() && sieve.wantsMore()) {
            sieve.add(added++);
        }
        if (std::optional<PartDone> done = sieve.step(std::chrono::milliseconds(50))) {
            output.add(std::move(*done));
        }
        good = output.flush(sieve.idle());
        shown.update(sieve.next());
    }
    if (status != 0) {
        shown.eraseLine(); // and the "^C" a terminal echoed
    }
    shown.clear();
    // Skipped after a failed flush, but run on a stop too, since the output then still needs its
    // last line.
    good = good && output.finish();
    // A stop's status takes precedence over a failed output.
    if (status != 0) {
        return status;
    }
    return good ? 0 : 1;
}

} // namespace quandrelle
