// SPDX-License-Identifier: GPL-3.0-or-later
#include "cluster_search.hpp"

#include "command_line/line_output.hpp"
#include "command_line/operating_system.hpp"
#include "command_line/options.hpp"
#include "command_line/part_output.hpp"
#include "command_line/part_plan.hpp"
#include "command_line/part_sieve.hpp"
#include "command_line/progress_line.hpp"
#include "command_line/result_file.hpp"
#include "command_line/run.hpp"

#include "arithmetic/sieve_ahead.hpp"

#include <mpi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quandrelle {

namespace {

// Spreads one search over the processes of an MPI job, with rank 0 as both coordinator and one of
// the sievers. runCluster reads the options on each rank and builds the same PartPlan there, so a
// bare part number is enough to name a piece of the range. Rank 0 then runs coordinate and the
// others run work, two polling loops that look for messages between short stretches of sieving.
// Parts come back in any order and PartOutput puts them in sequence. The end has to go through
// stopWorkers, because a worker leaves its loop only on Stop or after a signal of its own.
constexpr char kProgram[] = "quandrelle-mpi";
// A format with one %s for the program's name, filled in both by helpText and by the refusal in
// runCluster.
constexpr const char* kUsage =
    "Aufruf: %s [--help | --version | --search K1 K2 --to L [--from A] [--output FILE]]\n";

// What the ranks tell each other. A worker asks rank 0 for a part
// (Request), and is given one, or none when all are handed out (Assign); it
// sends back each part it has sieved (Result, then its lines in pieces of at
// most 2^30 bytes as Lines); a worker that a signal stops says so (Quit).
// At the end rank 0 tells every worker the exit status (Stop), and each says
// it is done (Done).
enum Tag : int { kRequest = 1, kAssign, kResult, kLines, kQuit, kStop, kDone };
// All 64 bits set, 2^64 - 1. Real part numbers stay below plan.count(), so this value cannot be
// one of them.
constexpr std::uint64_t kNoPart = ~std::uint64_t{0};
// MPI counts are ints, which end at 2^31 - 1, so 2^30 bytes fit in one message and 2^31 would not.
// Lines of 2.5 · 2^30 bytes travel as three messages of 2^30, 2^30 and 2^29 bytes; sender and
// receiver work out the same split from the length alone.
constexpr std::size_t kPiece = std::size_t{1} << 30U;
// How long a rank that has nothing to do waits before it looks again, and
// how long rank 0 waits at the end for workers that may be gone.
constexpr std::chrono::milliseconds kIdle{2};
constexpr std::chrono::seconds kLongestGoodbye{2};

std::string helpText() {
    // The filled-in usage line takes 95 bytes and its terminator; a longer one would be cut off at
    // 159.
    char usage[160];
    std::snprintf(usage, sizeof usage, kUsage, kProgram);
    return usage +
           std::string("\n"
                       "Die Suche von quandrelle --search auf einem Rechnerverbund, gestartet mit\n"
                       "mpirun oder srun: alle n von A (sonst 2) bis L mit S(n) = K1·n + K2, mit\n"
                       "denselben Zeilen. Rang 0 verteilt die Teile der Suche an die Ränge, die\n"
                       "danach fragen, und schreibt die Zeilen in ihrer Reihenfolge; jeder Rang\n"
                       "rechnet auf den Kernen, die er nutzen darf.\n"
                       "\n"
                       "  --search K1 K2 --to L [--from A]\n"
                       "              ganzzahlig und exakt; K1 ≥ 0, L ≤ 10^16\n"
                       "  --output FILE\n"
                       "              die Zeilen in FILE, mit einem Journal FILE.journal daneben:\n"
                       "              derselbe Befehl setzt eine unterbrochene Suche fort\n"
                       "  --help      diese Hilfe zeigen und beenden\n"
                       "  --version   Version und Lizenz zeigen und beenden\n"
                       "\n"
                       "Beispiel:\n"
                       "  mpirun -n 4 quandrelle-mpi --search 0 1 --from 10000000000 "
                       "--to 10010000000 --output primes.txt\n");
}

void idle() {
    std::this_thread::sleep_for(kIdle);
}

// A worker: asks for parts, sieves them, sends them back, until rank 0
// says stop; returns the status rank 0 gives.
int work(const SearchRequest& request, const PartPlan& plan, const std::atomic<int>& stop) {
    PartSieve sieve(request, plan, SieveAhead::helpersForThisMachine());
    // True from a Request until its Assign arrives, so that at most one request of this worker is
    // open at a time.
    bool asked = false;
    bool allHandedOut = false;
    bool quit = false;
    std::chrono::steady_clock::time_point quitAt;
    for (;;) {
        int waiting = 0;
        MPI_Status status;
        // The comma drops MPI_Iprobe's return value and makes `waiting` the condition. A probe
        // only looks: the tag it reports decides which type the message must then be received as.
        // Whatever has arrived is taken before the next stretch of sieving.
        while (MPI_Iprobe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status), waiting != 0) {
            if (status.MPI_TAG == kStop) {
                int exitStatus = 0;
                MPI_Recv(&exitStatus, 1, MPI_INT, 0, kStop, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
                // Done is the last message this worker sends. MPI keeps the order of messages
                // between two ranks, so once rank 0 sees it, nothing else from here is still to
                // come.
                MPI_Send(nullptr, 0, MPI_BYTE, 0, kDone, MPI_COMM_WORLD);
                return exitStatus;
            }
            std::uint64_t part = kNoPart;
            MPI_Recv(&part, 1, MPI_UINT64_T, 0, kAssign, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            asked = false;
            // No more requests from here on, but the worker stays in the loop: it still has to
            // finish the parts it holds and wait for Stop.
            if (part == kNoPart) {
                allHandedOut = true;
            } else if (!quit) {
                // A part that arrives after this worker has quit is dropped, since Quit ends the
                // whole search and nobody will wait for it.
                sieve.add(part);
            }
        }
        if (!quit && stop.load() != 0) {
            // Rank 0 ends the search for everyone.
            int signalled = stop.load();
            // The flag's value is sent as it stands, and rank 0 takes it over as the exit status
            // of the search.
            MPI_Send(&signalled, 1, MPI_INT, 0, kQuit, MPI_COMM_WORLD);
            quit = true;
            quitAt = std::chrono::steady_clock::now();
        }
        // Sieving has ended, yet the loop keeps probing so that Stop can still be answered with
        // Done. Without a Stop within two seconds the worker leaves with its own signal's status.
        if (quit) {
            if (std::chrono::steady_clock::now() - quitAt > kLongestGoodbye) {
                return stop.load(); // rank 0 is gone
            }
            idle();
            continue;
        }
        // This has to come before the idle check below: that check skips the rest of the pass, so
        // a worker without parts would otherwise never ask for one.
        if (!asked && !allHandedOut && sieve.wantsMore()) {
            MPI_Send(nullptr, 0, MPI_BYTE, 0, kRequest, MPI_COMM_WORLD);
            asked = true;
        }
        if (sieve.idle()) {
            idle();
            continue;
        }
        // Sieving goes in short steps, so that messages and the stop flag are looked at in
        // between. Most of the loop's work is here; a step that completes no part returns nothing
        // and sends nothing.
        if (std::optional<PartDone> done = sieve.step(std::chrono::milliseconds(5))) {
            // The order of these four numbers must match receivePart. The length goes ahead of the
            // text so that the receiver can make room; with length 0 no Lines message follows, and
            // none is expected.
            const std::array<std::uint64_t, 4> head = {done->part, done->hits, done->checksum,
                                                       done->lines.size()};
            MPI_Send(head.data(), 4, MPI_UINT64_T, 0, kResult, MPI_COMM_WORLD);
            for (std::size_t from = 0; from < done->lines.size(); from += kPiece) {
                const std::size_t size = std::min(kPiece, done->lines.size() - from);
                MPI_Send(done->lines.data() + from, static_cast<int>(size), MPI_BYTE, 0, kLines,
                         MPI_COMM_WORLD);
            }
        }
    }
}

// Receives the part whose Result message `status` announced.
PartDone receivePart(const MPI_Status& status) {
    std::array<std::uint64_t, 4> head{};
    // Receives from the announced source only, here and for the lines, so that pieces from two
    // workers cannot mix. The message must have been probed but not yet received.
    MPI_Recv(head.data(), 4, MPI_UINT64_T, status.MPI_SOURCE, kResult, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    // The string gets its full length first and the pieces are received straight into it, each at
    // its own offset. Pieces from one sender with one tag arrive in the order they were sent.
    PartDone part{head[0], head[1], head[2], std::string(head[3], '\0')};
    for (std::size_t from = 0; from < part.lines.size(); from += kPiece) {
        const std::size_t size = std::min(kPiece, part.lines.size() - from);
        MPI_Recv(part.lines.data() + from, static_cast<int>(size), MPI_BYTE, status.MPI_SOURCE,
                 kLines, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    }
    return part;
}

// Tells every worker the exit status, and waits a while for each to say it
// is done, taking whatever else they still send.
void stopWorkers(int ranks, int exitStatus) {
    for (int rank = 1; rank < ranks; ++rank) {
        MPI_Send(&exitStatus, 1, MPI_INT, rank, kStop, MPI_COMM_WORLD);
    }
    // One deadline for all workers together, not two seconds for each. With a single rank there is
    // nobody to wait for and the loop ends at once.
    const auto deadline = std::chrono::steady_clock::now() + kLongestGoodbye;
    int done = 0;
    while (done < ranks - 1 && std::chrono::steady_clock::now() < deadline) {
        int waiting = 0;
        MPI_Status status;
        MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status);
        if (waiting == 0) {
            idle();
        } else if (status.MPI_TAG == kResult) {
            // The part is thrown away but must be received whole: MPI_Send may block until its
            // message is taken, and a worker stuck there would never get to read its Stop.
            receivePart(status);
        } else {
            int ignored = 0;
            // The count is an upper limit: Quit fills it with one int, while Request and Done
            // carry no data and fit as well.
            MPI_Recv(&ignored, 1, status.MPI_TAG == kQuit ? MPI_INT : MPI_BYTE, status.MPI_SOURCE,
                     status.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            done += status.MPI_TAG == kDone ? 1 : 0;
        }
    }
}

// Rank 0: hands out the parts, sieves some itself, writes every part's
// lines in order; returns the exit status, which it has told the workers.
int coordinate(const Options& options, const PartPlan& plan, int ranks,
               const std::atomic<int>& stop) {
    const SearchRequest& request = options.search;
    std::FILE* progress = os::isTerminal(2) ? stderr : nullptr;
    // Destroyed in reverse order, so that `output` goes before the file or the line output it was
    // built on.
    std::optional<ResultFile> file;
    std::optional<LineOutput> out;
    std::optional<PartOutput> output;
    if (options.output) {
        file.emplace(*options.output, request, plan, stop);
        // Stays -1 while the search is to go on; otherwise it is the exit status: 2 for a refused
        // file, 0 for a finished one (1 if the message cannot be written), 1 for a failed one.
        int early = -1;
        switch (file->state()) {
        case ResultFile::State::Refused:
            std::fprintf(stderr, "%s: %s\n", kProgram, file->why().c_str());
            early = 2;
            break;
        case ResultFile::State::Finished:
            std::printf("%s: „%s“ enthält die ganze Suche schon; nichts zu tun\n", kProgram,
                        options.output->c_str());
            early = std::fflush(stdout) == 0 ? 0 : 1;
            break;
        case ResultFile::State::Failed:
            std::fprintf(stderr, "%s: kann „%s“ nicht schreiben: %s\n", kProgram,
                         options.output->c_str(), os::errorText(file->error()).c_str());
            early = 1;
            break;
        case ResultFile::State::Ready:
            break;
        }
        if (early >= 0) {
            // The workers are in their loops by now and asking for parts, so they must be told
            // even when there is nothing to search.
            stopWorkers(ranks, early);
            return early;
        }
        output.emplace(*file, plan);
    } else {
        out.emplace(1, stop);
        output.emplace(*out, plan);
    }
    int exitStatus = 0;
    {
        PartSieve own(request, plan, SieveAhead::helpersForThisMachine());
        ProgressLine shown(progress, request.from, request.to);
        // The next part to give out, to a worker or to rank 0 itself; one counter for both, so no
        // part is given twice. It starts after the parts already written: with 40 of them in a
        // resumed file, the first one given out is number 40.
        std::uint64_t next = output->written();
        bool good = true;
        while (good && exitStatus == 0 && output->written() < plan.count()) {
            // Read once a pass. A status other than 0, from here or from a worker's Quit, also
            // stops the message loop below.
            exitStatus = stop.load();
            int waiting = 0;
            MPI_Status status;
            while (exitStatus == 0 &&
                   (MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status),
                    waiting != 0)) {
                if (status.MPI_TAG == kResult) {
                    // Part 7 may well come in before part 5; it is handed over at once and written
                    // when its turn comes.
                    output->add(receivePart(status));
                } else if (status.MPI_TAG == kQuit) {
                    MPI_Recv(&exitStatus, 1, MPI_INT, status.MPI_SOURCE, kQuit, MPI_COMM_WORLD,
                             MPI_STATUS_IGNORE);
                } else {
                    MPI_Recv(nullptr, 0, MPI_BYTE, status.MPI_SOURCE, kRequest, MPI_COMM_WORLD,
                             MPI_STATUS_IGNORE);
                    // With 10 parts and next = 9 the asker gets part 9 and next becomes 10;
                    // whoever asks after that gets kNoPart. A request always gets an answer, as
                    // the worker will not ask again without one.
                    const std::uint64_t part = next < plan.count() ? next++ : kNoPart;
                    MPI_Send(&part, 1, MPI_UINT64_T, status.MPI_SOURCE, kAssign, MPI_COMM_WORLD);
                }
            }
            if (exitStatus != 0) {
                break;
            }
            // Rank 0 takes only as many parts as its own sieve wants now and leaves the rest for
            // those who ask.
            while (next < plan.count() && own.wantsMore()) {
                own.add(next++);
            }
            if (own.idle()) {
                idle();
            } else if (std::optional<PartDone> done = own.step(std::chrono::milliseconds(5))) {
                output->add(std::move(*done));
            }
            // Once every part is handed out, each that comes in is written
            // at once: the search is about to end.
            good = output->flush(next == plan.count() && own.idle()) && !(out && out->readerGone());
            shown.update(output->nextNumber());
        }
        if (exitStatus != 0) {
            shown.eraseLine();
        }
        shown.clear();
        // A stop leaves `good` true, so the output is finished after a signal too; after a failed
        // write it is not.
        good = good && output->finish();
        // A signal's status wins: 130 stays 130 even if finishing the output failed, and 1 is
        // given only when nothing else ended the search.
        if (exitStatus == 0 && !good) {
            exitStatus = 1;
        }
    }
    if (file && file->error() != 0) {
        std::fprintf(stderr, "%s: kann „%s“ nicht schreiben: %s\n", kProgram,
                     options.output->c_str(), os::errorText(file->error()).c_str());
    } else if (out && out->error() != 0) {
        std::fprintf(stderr, "%s: kann die Ausgabe nicht schreiben: %s\n", kProgram,
                     os::errorText(out->error()).c_str());
    }
    // Comes after the output is finished, because only then is the status settled that the workers
    // will return.
    stopWorkers(ranks, exitStatus);
    return exitStatus;
}

} // namespace

int runCluster(int argc, char* argv[]) {
    int threads = 0;
    // FUNNELED means that only this thread may call MPI, so the sieves' helper threads must not.
    // The call may also change argc and argv, which is why the options are read after it.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &threads);
    int rank = 0;
    int ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    const ReadOptions read = readOptions(argc, argv, false);
    std::string refusal = read.refusal;
    // readOptions can return commands that this program does not have; they are turned into a
    // refusal here.
    if (refusal.empty() && read.options.command != Options::Command::Search &&
        read.options.command != Options::Command::Help &&
        read.options.command != Options::Command::Version) {
        refusal = read.options.command == Options::Command::Report
                      ? "--report gibt es in quandrelle, nicht hier"
                      : "braucht --search";
    }
    int exitStatus = 0;
    if (!refusal.empty()) {
        // The ranks read the same command line and reach the same verdict, so only rank 0 prints
        // it; the status is set on each.
        if (rank == 0) {
            std::fprintf(stderr, "%s: %s\n", kProgram, refusal.c_str());
            std::fprintf(stderr, kUsage, kProgram);
        }
        exitStatus = 2;
    } else if (read.options.command == Options::Command::Help) {
        exitStatus = rank == 0 ? printText(helpText(), kProgram) : 0;
    } else if (read.options.command == Options::Command::Version) {
        exitStatus = rank == 0 ? printText(versionText(kProgram), kProgram) : 0;
    } else {
        if (rank == 0) {
            os::prepareStandardStreams();
        }
        const std::atomic<int>& stop = os::catchStopSignals(true);
        const PartPlan plan(read.options.search.from, read.options.search.to);
        exitStatus = rank == 0 ? coordinate(read.options, plan, ranks, stop)
                               : work(read.options.search, plan, stop);
        if (stop.load() != 0) {
            // A signal to this process: mpirun or the scheduler is ending
            // the job, and would not see it through MPI_Finalize. What had
            // to be written is.
            std::fflush(stdout);
            // _Exit does not flush the standard streams, so whatever is still buffered has to be
            // written by hand first.
            std::fflush(stderr);
            std::_Exit(exitStatus);
        }
    }
    MPI_Finalize();
    return exitStatus;
}

} // namespace quandrelle
