// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A search cut into parts, all of them sieved by this process in turn, their
// lines to a PartOutput: the form of the search that a file and its journal
// make resumable.

#include "part_output.hpp"
#include "part_plan.hpp"
#include "report_and_search.hpp"

#include <atomic>
#include <cstdio>

namespace quandrelle {

// Searches the parts from output.written() on; returns as searchToOutput
// does: 0 at the end, the status a stop asks for, or 1 where the output
// failed. On a stop the parts finished by then are written, and the abort
// line names the first number that is not.
int searchInParts(const SearchRequest& request, const PartPlan& plan, PartOutput& output,
                  std::FILE* progress, const std::atomic<int>& stop, unsigned helpers);

} // namespace quandrelle
