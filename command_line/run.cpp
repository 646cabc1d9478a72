// SPDX-License-Identifier: GPL-3.0-or-later
#include "run.hpp"

#include "file_check.hpp"
#include "line_output.hpp"
#include "message_catalogue.hpp"
#include "operating_system.hpp"
#include "part_output.hpp"
#include "part_plan.hpp"
#include "report_and_search.hpp"
#include "result_file.hpp"
#include "search_in_parts.hpp"
#include "search_way.hpp"

#include "arithmetic/sieve_ahead.hpp"

#include <cstdio>

namespace quandrelle {

namespace {

// Carries out a command that is already parsed into Options and returns the program's exit status.
// runReportOrSearch picks the report, the check of a file, or a search into a file or to standard
// output. Results go through a LineOutput or a ResultFile, while progress and messages use
// standard error, so a pipe receives the results alone. The check and both searches share the stop
// flag from os::catchStopSignals, which is passed down by reference.
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// The status, after saying why the output failed where it did.
int withFailureSaid(int status, const LineOutput& out, const char* program) {
    // A write that was given up can leave error() at 0; then nothing is printed and the status
    // alone tells of it.
    if (out.error() != 0) {
        std::fprintf(stderr, tr("%s: kann die Ausgabe nicht schreiben: %s\n"), program,
                     os::errorText(out.error()).c_str());
    }
    return status;
}

} // namespace

std::FILE* progressStream(const Options& options) {
    // A nullptr here also silences the lines on resuming and ending in searchToFile.
    return options.progress || os::isTerminal(kStandardError) ? stderr : nullptr;
}

int printText(std::string_view text, const char* program) {
    os::prepareStandardStreams();
    // LineOutput wants a stop flag; this one stays 0, so no stop cuts the text short.
    const std::atomic<int> never{0};
    LineOutput out(kStandardOutput, never);
    return withFailureSaid(out.write(text) ? 0 : 1, out, program);
}

std::string versionText(std::string_view program) {
    // Appended piece by piece: GCC 12 at -O2 warns wrongly (array-bounds) of
    // a chain of + on a temporary string.
    std::string text(program);
    // QUANDRELLE_VERSION must expand to a string literal, since the compiler joins it with its
    // neighbours.
    text += " " QUANDRELLE_VERSION "\n"
            "Copyright 2026 The Quandrelle developers\n";
    text += tr("Lizenz GPL-3.0-or-later: GNU GPL Version 3 oder neuer "
               "<https://www.gnu.org/licenses/gpl-3.0.html>\n");
    return text;
}

unsigned helpersFor(const Options& options) {
    // The result leaves out the calling thread, which is why searchToFile adds 1 to it.
    return options.threads == 0 ? SieveAhead::helpersForThisMachine()
                                : SieveAhead::helpersForThreads(options.threads);
}

int runReportOrSearch(const Options& options, const char* program) {
    os::prepareStandardStreams();
    if (options.command == Options::Command::Report) {
        const std::atomic<int> never{0};
        LineOutput out(kStandardOutput, never);
        return withFailureSaid(reportToOutput(options.n, out), out, program);
    }
    const std::atomic<int>& stop = os::catchStopSignals();
    std::FILE* progress = progressStream(options);
    if (options.command == Options::Command::Check) {
        // Dereferenced without a test: options.check must be set whenever the command is Check.
        FileCheck check(*options.check);
        return check.run(options.checkFrom, options.checkTo, progress, stop, program,
                         helpersFor(options));
    }
    if (options.output) {
        return searchToFile(options.search, *options.output, progress, stop, program,
                            helpersFor(options));
    }
    LineOutput out(kStandardOutput, stop);
    const int status = searchToOutput(options.search, out, progress, stop, helpersFor(options));
    return withFailureSaid(status, out, program);
}

int searchToFile(const SearchRequest& request, const std::string& path, std::FILE* progress,
                 const std::atomic<int>& stop, const char* program, unsigned helpers,
                 PartExchange* exchange) {
    // ResultFile keeps a reference to the plan, so the plan is declared first and outlives it.
    const PartPlan plan(request.from, request.to);
    // As many threads as the search will have check its parts.
    ResultFile file(path, request, plan, stop, helpers + 1);
    // The constructor has already locked and checked the file, so these cases return before any
    // number is sieved.
    switch (file.state()) {
    case ResultFile::State::Refused:
        std::fprintf(stderr, "%s: %s\n", program, file.why().c_str());
        return 2;
    case ResultFile::State::Failed:
        std::fprintf(stderr, "%s: %s\n", program, file.why().c_str());
        return 1;
    case ResultFile::State::Finished:
        std::fprintf(stderr, tr("%s: „%s“ enthält die ganze Suche schon; nichts zu tun\n"), program,
                     path.c_str());
        return 0;
    case ResultFile::State::Ready:
        break;
    }
    const std::uint64_t done = file.partsDone();
    // With 3 of 10 parts done, the index 3 is shown as part 4. With all 10 done the file is still
    // Ready if its closing text is missing; plan.first(10) would name no part, so nothing is said.
    if (done > 0 && done < plan.count() && progress != nullptr) {
        std::fprintf(progress, tr("%s: „%s“ geht weiter bei %llu, Teil %llu von %llu\n"), program,
                     path.c_str(), static_cast<unsigned long long>(plan.first(done)),
                     static_cast<unsigned long long>(done) + 1,
                     static_cast<unsigned long long>(plan.count()));
    }
    PartOutput output(file, plan, done, plan.count());
    // The version comes from the journal found, so a continued search keeps to the way it was
    // begun. The range starts at the same part as `output`.
    const int status =
        searchInParts(request, searchWay(request, sievesEveryNumber(file.version())), plan, output,
                      {done, plan.count()}, progress, stop, helpers, exchange);
    // Refusals have returned above, so a reason here arose during the search; ResultFile keeps the
    // first one.
    if (!file.why().empty()) {
        std::fprintf(stderr, "%s: %s\n", program, file.why().c_str());
    } else if (progress != nullptr) {
        // Where a person watches, how the run ended.
        if (status == 0) {
            std::fprintf(progress, tr("%s: „%s“ ist fertig: %llu Treffer\n"), program, path.c_str(),
                         static_cast<unsigned long long>(file.hits()));
        } else {
            // doneBefore() counts only parts in the journal; numbers sieved beyond them are done
            // again by the next run.
            std::fprintf(progress,
                         tr("%s: „%s“ ist fertig bis vor %llu; derselbe Befehl setzt die Suche "
                            "fort\n"),
                         program, path.c_str(), static_cast<unsigned long long>(file.doneBefore()));
        }
    }
    return status;
}

} // namespace quandrelle
