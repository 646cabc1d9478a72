// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs what the command line asks for other than the window, the same way
// for both programs: the lines on standard output, progress on standard
// error where that is a terminal, every write checked, and a failed one
// named in one line on standard error.

#include "options.hpp"

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

namespace quandrelle {

// Prints `text` (--help, --version) on standard output; returns the exit
// status: 0, or 1 where it could not be written.
int printText(std::string_view text, const char* program);

// What --version prints for `program`: its name, the version and the licence.
std::string versionText(std::string_view program);

// Where the progress of a search is shown: on standard error where that is a
// terminal or --progress asks for it, else nowhere.
std::FILE* progressStream(const Options& options);

// The helper threads of a search: one for each core it may use (--threads),
// none on one.
unsigned helpersFor(const Options& options);

// Runs the report, the search or the check of `options`; returns the exit
// status: 0; 1 where the output failed (or a check found a part that
// disagrees, see FileCheck); 130, 143 or 129 where Ctrl+C, SIGTERM or SIGHUP
// stopped the search.
int runReportOrSearch(const Options& options, const char* program);

// The search with its lines in the file `path`, which the same command
// continues after any interruption (see ResultFile): 0 at the end, and where
// the file already holds the whole search; 2 where the file or its journal is
// another search's, or they do not match; 1 where a file could not be
// written; the status of a stop.
// Both programs run it, a cluster's rank 0 with the exchange with its other
// processes.
int searchToFile(const SearchRequest& request, const std::string& path, std::FILE* progress,
                 const std::atomic<int>& stop, const char* program, unsigned helpers,
                 PartExchange* exchange = nullptr);

} // namespace quandrelle
