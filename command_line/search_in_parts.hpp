// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one loop of a search cut into parts, for both programs and every
// destination: it looks at the stop, hands out the parts, steps the sieve,
// passes the pieces on in order, keeps the destination and draws the
// progress. A cluster's rank 0 runs it with an exchange that brings in the
// pieces of the other processes and hands them parts.

#include "part_output.hpp"
#include "part_plan.hpp"
#include "report_and_search.hpp"
#include "search_way.hpp"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace quandrelle {

// The parts still to hand out: from `next` to before `end`.
struct PartHandout {
    std::uint64_t next = 0;
    std::uint64_t end = 0;

    [[nodiscard]] bool empty() const { return next == end; }
    std::uint64_t take() { return next++; }
};

class PartExchange {
public:
    PartExchange() = default;
    PartExchange(const PartExchange&) = delete;
    PartExchange& operator=(const PartExchange&) = delete;
    PartExchange(PartExchange&&) = delete;
    PartExchange& operator=(PartExchange&&) = delete;
    virtual ~PartExchange() = default;

    // Passes the pieces that came from the other processes to `output` and
    // answers their requests for parts from `handout`; the exit status a
    // stop of one of them asks for, or 0.
    virtual int exchange(PartOutput& output, PartHandout& handout) = 0;
};

// Searches the parts of `handout` into `output`, which holds those before
// them, the way `way` says; returns 0 at the end, the status a stop asks for, or 1 where the
// output failed. On a stop the parts finished by then are written, and the
// abort line names the first number that is not.
int searchInParts(const SearchRequest& request, const SearchWay& way, const PartPlan& plan,
                  PartOutput& output, PartHandout handout, std::FILE* progress,
                  const std::atomic<int>& stop, unsigned helpers, PartExchange* exchange = nullptr);

} // namespace quandrelle
