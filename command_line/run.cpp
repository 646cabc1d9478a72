// SPDX-License-Identifier: GPL-3.0-or-later
#include "run.hpp"

#include "line_output.hpp"
#include "operating_system.hpp"
#include "report_and_search.hpp"

#include "arithmetic/sieve_ahead.hpp"

#include <cstdio>

namespace quandrelle {

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// The status, after saying why the output failed where it did.
int withFailureSaid(int status, const LineOutput& out, const char* program) {
    if (out.error() != 0) {
        std::fprintf(stderr, "%s: kann die Ausgabe nicht schreiben: %s\n", program,
                     os::errorText(out.error()).c_str());
    }
    return status;
}

} // namespace

int printText(std::string_view text, const char* program) {
    os::prepareStandardStreams();
    const std::atomic<int> never{0};
    LineOutput out(kStandardOutput, never);
    return withFailureSaid(out.write(text) ? 0 : 1, out, program);
}

int runReportOrSearch(const Options& options, const char* program) {
    os::prepareStandardStreams();
    if (options.command == Options::Command::Report) {
        const std::atomic<int> never{0};
        LineOutput out(kStandardOutput, never);
        return withFailureSaid(reportToOutput(options.n, out), out, program);
    }
    const std::atomic<int>& stop = os::catchStopSignals();
    LineOutput out(kStandardOutput, stop);
    const int status =
        searchToOutput(options.search, out, os::isTerminal(kStandardError) ? stderr : nullptr, stop,
                       SieveAhead::helpersForThisMachine());
    return withFailureSaid(status, out, program);
}

} // namespace quandrelle
