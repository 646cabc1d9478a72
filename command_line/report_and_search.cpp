// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_and_search.hpp"

#include "part_output.hpp"
#include "part_plan.hpp"
#include "search_in_parts.hpp"
#include "search_way.hpp"
#include "streamed_lines.hpp"

#include "arithmetic/output_texts.hpp"

namespace quandrelle {

int reportToOutput(std::uint64_t n, LineOutput& out) {
    return out.write(reportText(n).lines) ? 0 : 1;
}

int searchToOutput(const SearchRequest& request, LineOutput& out, std::FILE* progress,
                   const std::atomic<int>& stop, unsigned helpers, PartExchange* exchange) {
    const PartPlan plan(request.from, request.to);
    StreamedLines lines(out, request);
    PartOutput output(lines, plan, 0, plan.count());
    const int status = searchInParts(request, searchWay(request), plan, output, {0, plan.count()},
                                     progress, stop, helpers, exchange);
    // A stop that gave up the last part's last write still ends as a stop.
    return status == 0 && out.gaveUp() ? stop.load() : status;
}

} // namespace quandrelle
