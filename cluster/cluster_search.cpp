// SPDX-License-Identifier: GPL-3.0-or-later
#include "cluster_search.hpp"

#include "command_line/file_check.hpp"
#include "command_line/line_output.hpp"
#include "command_line/message_catalogue.hpp"
#include "command_line/operating_system.hpp"
#include "command_line/options.hpp"
#include "command_line/part_output.hpp"
#include "command_line/part_plan.hpp"
#include "command_line/part_sieve.hpp"
#include "command_line/report_and_search.hpp"
#include "command_line/result_file.hpp"
#include "command_line/run.hpp"
#include "command_line/search_in_parts.hpp"
#include "command_line/search_way.hpp"

#include "arithmetic/sieve_ahead.hpp"

#include <mpi.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quandrelle {

namespace {

constexpr char kProgram[] = "quandrelle-mpi";
constexpr const char* kUsage =
    trMarked("Aufruf: %s [--help | --version |\n"
             "        --search K1 K2 --to L [--from A] [--format F | --count]\n"
             "                 [--output FILE] [--progress] [--threads N] |\n"
             "        --check FILE [--from A] [--to L] [--progress] [--threads N]]\n");

// What the ranks tell each other. A worker asks rank 0 for a part
// (Request), and is given one, or none when all are handed out (Assign). It
// sends the lines of its part in pieces as they are made (Piece: a head of
// six numbers, then the lines), and keeps at most PartOutput::kWaitingPieces
// of them unwritten: rank 0 answers each written piece (Written). A worker
// that a signal stops says so (Quit). At the end rank 0 tells every worker
// the exit status (Stop), and each says it is done (Done).
//
// Every send is an MPI_Isend that is tested until it completes, and every
// rank keeps receiving meanwhile: no send waits for a receive that another
// rank's send holds up, whatever MPI buffers.
enum Tag : int { kRequest = 1, kAssign, kPiece, kWritten, kQuit, kStop, kDone };
constexpr std::uint64_t kNoPart = ~std::uint64_t{0};
constexpr std::size_t kPieceHead = 6;
// How long a rank that has nothing to do waits before it looks again, and
// how long one waits at the end for ranks that may be gone.
constexpr std::chrono::milliseconds kIdle{2};
constexpr std::chrono::seconds kLongestGoodbye{2};

std::string helpText() {
    char usage[256];
    std::snprintf(usage, sizeof usage, tr(kUsage), kProgram);
    return usage +
           std::string(
               tr("\n"
                  "Die Suche von quandrelle --search auf einem Rechnerverbund, gestartet mit\n"
                  "mpirun oder srun: alle n von A (sonst 2) bis L mit S(n) = K1·n + K2, mit\n"
                  "denselben Zeilen. Rang 0 verteilt die Teile der Suche an die Ränge, die\n"
                  "danach fragen, und schreibt die Zeilen in ihrer Reihenfolge; jeder Rang\n"
                  "rechnet auf den Kernen, die er nutzen darf.\n"
                  "\n"
                  "  --search K1 K2 --to L [--from A]\n"
                  "              ganzzahlig und exakt; K1 ≥ 0, L ≤ 10^18; K1 und K2 auch\n"
                  "              Bereiche LO..HI, K1 auch * (jedes k1 ≥ 0), in einem Durchlauf\n"
                  "  --format text|numbers|tsv, --count\n"
                  "              wie in quandrelle: die Zeilen des Fensters, nur n, eine\n"
                  "              Tabelle mit Tabulatoren, oder die Zahl der Treffer\n"
                  "  --output FILE\n"
                  "              die Zeilen in FILE, mit einem Journal FILE.journal daneben:\n"
                  "              derselbe Befehl setzt eine unterbrochene Suche fort;\n"
                  "              nur ein Lauf zugleich schreibt FILE\n"
                  "  --progress  den Fortschritt auf der Fehlerausgabe zeigen, auch wo sie\n"
                  "              kein Terminal ist (unter mpirun)\n"
                  "  --threads N jeder Rang auf N Kernen, 1 ≤ N ≤ die Kerne, die er nutzen\n"
                  "              darf (sonst alle)\n"
                  "  --check FILE [--from A] [--to L]\n"
                  "              jeden Teil der Suche in FILE (oder die, die A bis L\n"
                  "              berühren) neu sieben, verteilt wie die Suche, und mit FILE\n"
                  "              und seinem Journal vergleichen. Status 0: alle stimmen,\n"
                  "              1: einer nicht, 2: FILE enthält keine Suche\n"
                  "  --help      diese Hilfe zeigen und beenden\n"
                  "  --version   Version und Lizenz zeigen und beenden\n"
                  "\n"
                  "Beispiel:\n"
                  "  mpirun -n 4 quandrelle-mpi --search 0 1 --from 10000000000 "
                  "--to 10010000000 --output primes.txt\n"));
}

void idle() {
    std::this_thread::sleep_for(kIdle);
}

// The sends of one rank that have not yet completed, each with its bytes.
class Sends {
public:
    Sends() = default;
    Sends(const Sends&) = delete;
    Sends& operator=(const Sends&) = delete;
    Sends(Sends&&) = delete;
    Sends& operator=(Sends&&) = delete;
    ~Sends() = default;

    void send(std::vector<char> bytes, int to, int tag) {
        Send& sent = sends_.emplace_back();
        sent.bytes = std::move(bytes);
        MPI_Isend(sent.bytes.data(), static_cast<int>(sent.bytes.size()), MPI_BYTE, to, tag,
                  MPI_COMM_WORLD, &sent.request);
    }
    template <typename Value> void send(const Value& value, int to, int tag) {
        std::vector<char> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        send(std::move(bytes), to, tag);
    }
    // Lets MPI go on with them; whether all have completed.
    bool test() {
        for (auto sent = sends_.begin(); sent != sends_.end();) {
            int done = 0;
            MPI_Test(&sent->request, &done, MPI_STATUS_IGNORE);
            sent = done != 0 ? sends_.erase(sent) : std::next(sent);
        }
        return sends_.empty();
    }

private:
    struct Send {
        std::vector<char> bytes;
        MPI_Request request = MPI_REQUEST_NULL;
    };
    std::list<Send> sends_; // a list: MPI keeps the address of each
};

// Receives the message that `status` announced, whole.
std::vector<char> receive(const MPI_Status& status) {
    int size = 0;
    MPI_Get_count(&status, MPI_BYTE, &size);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    MPI_Recv(bytes.data(), size, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    return bytes;
}

template <typename Value> Value valueOf(const std::vector<char>& bytes) {
    Value value{};
    if (bytes.size() == sizeof value) {
        std::memcpy(&value, bytes.data(), sizeof value);
    }
    return value;
}

std::vector<char> pieceMessage(const Piece& piece) {
    const std::array<std::uint64_t, kPieceHead> head = {piece.part,           piece.end,
                                                        piece.last ? 1U : 0U, piece.hits,
                                                        piece.checksum,       piece.lines.size()};
    std::vector<char> bytes(sizeof head + piece.lines.size());
    std::memcpy(bytes.data(), head.data(), sizeof head);
    std::memcpy(bytes.data() + sizeof head, piece.lines.data(), piece.lines.size());
    return bytes;
}

std::optional<Piece> pieceOf(const std::vector<char>& bytes) {
    std::array<std::uint64_t, kPieceHead> head{};
    if (bytes.size() < sizeof head) {
        return std::nullopt;
    }
    std::memcpy(head.data(), bytes.data(), sizeof head);
    if (head[5] != bytes.size() - sizeof head) {
        return std::nullopt;
    }
    return Piece{head[0],      head[1], std::string(bytes.data() + sizeof head, head[5]),
                 head[2] != 0, head[3], head[4]};
}

// A worker: asks for parts, sieves them, sends their pieces, until rank 0
// says stop; returns the status rank 0 gives.
int work(const SearchRequest& request, const SearchWay& way, const PartPlan& plan, unsigned helpers,
         const std::atomic<int>& stop) {
    PartSieve sieve(request, way, plan, helpers);
    Sends sends;
    bool asked = false;
    bool allHandedOut = false;
    std::size_t unwritten = 0;
    std::optional<std::chrono::steady_clock::time_point> quitAt;
    for (;;) {
        sends.test();
        int waiting = 0;
        MPI_Status status;
        while (MPI_Iprobe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status), waiting != 0) {
            const std::vector<char> message = receive(status);
            if (status.MPI_TAG == kStop) {
                sends.send(char{0}, 0, kDone);
                const auto deadline = std::chrono::steady_clock::now() + kLongestGoodbye;
                while (!sends.test() && std::chrono::steady_clock::now() < deadline) {
                    idle();
                }
                return valueOf<int>(message);
            }
            if (status.MPI_TAG == kWritten) {
                unwritten -= unwritten > 0 ? 1 : 0;
            } else if (status.MPI_TAG == kAssign) {
                asked = false;
                const auto part = valueOf<std::uint64_t>(message);
                if (part == kNoPart) {
                    allHandedOut = true;
                } else if (!quitAt) {
                    sieve.add(part);
                }
            }
        }
        if (!quitAt && stop.load() != 0) {
            // Rank 0 ends the search for everyone.
            sends.send(stop.load(), 0, kQuit);
            quitAt = std::chrono::steady_clock::now();
        }
        if (quitAt) {
            if (std::chrono::steady_clock::now() - *quitAt > kLongestGoodbye) {
                return stop.load(); // rank 0 is gone
            }
            idle();
            continue;
        }
        if (!asked && !allHandedOut && sieve.wantsMore()) {
            sends.send(char{0}, 0, kRequest);
            asked = true;
        }
        if (sieve.idle() || unwritten >= PartOutput::kWaitingPieces) {
            idle();
            continue;
        }
        if (std::optional<Piece> piece = sieve.step(std::chrono::milliseconds(5))) {
            sends.send(pieceMessage(*piece), 0, kPiece);
            ++unwritten;
        }
    }
}

// Rank 0's side of the search: the pieces of the other ranks into the
// output, parts to those that ask, and a Written for each piece that went
// out.
class ClusterExchange final : public PartExchange {
public:
    int exchange(PartOutput& output, PartHandout& handout) override {
        if (!answering_) {
            output.whenWritten([this](int source) {
                if (source != 0) {
                    sends_.send(char{0}, source, kWritten);
                }
            });
            answering_ = true;
        }
        sends_.test();
        int waiting = 0;
        MPI_Status status;
        while (MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status),
               waiting != 0) {
            const std::vector<char> message = receive(status);
            switch (status.MPI_TAG) {
            case kPiece:
                if (std::optional<Piece> piece = pieceOf(message)) {
                    output.add(std::move(*piece), status.MPI_SOURCE);
                }
                break;
            case kQuit:
                return valueOf<int>(message);
            case kRequest:
                sends_.send(handout.empty() ? kNoPart : handout.take(), status.MPI_SOURCE, kAssign);
                break;
            default:
                break;
            }
        }
        return 0;
    }

    // Tells every worker the exit status, and waits a while for each to say
    // it is done, taking whatever else they still send; whether all did.
    bool stopWorkers(int ranks, int exitStatus) {
        for (int rank = 1; rank < ranks; ++rank) {
            sends_.send(exitStatus, rank, kStop);
        }
        const auto deadline = std::chrono::steady_clock::now() + kLongestGoodbye;
        int done = 0;
        bool sent = false;
        while ((done < ranks - 1 || !sent) && std::chrono::steady_clock::now() < deadline) {
            sent = sends_.test();
            int waiting = 0;
            MPI_Status status;
            MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status);
            if (waiting == 0) {
                idle();
            } else {
                receive(status);
                done += status.MPI_TAG == kDone ? 1 : 0;
            }
        }
        return done == ranks - 1 && sent;
    }

private:
    Sends sends_;
    bool answering_ = false;
};

// Rank 0: the search, with its lines on standard output or in the file;
// returns the exit status.
int coordinate(const Options& options, ClusterExchange& exchange, const std::atomic<int>& stop) {
    std::FILE* progress = progressStream(options);
    const unsigned helpers = helpersFor(options);
    if (options.output) {
        return searchToFile(options.search, *options.output, progress, stop, kProgram, helpers,
                            &exchange);
    }
    LineOutput out(1, stop);
    // mpirun reads nothing more once it has sent a SIGCONT to end the job.
    out.holdAfter(os::continueSignals());
    const int status = searchToOutput(options.search, out, progress, stop, helpers, &exchange);
    if (out.error() != 0) {
        std::fprintf(stderr, tr("%s: kann die Ausgabe nicht schreiben: %s\n"), kProgram,
                     os::errorText(out.error()).c_str());
    }
    return status;
}

// What the command line asks for, the same in every rank of one job;
// --threads and --progress may differ, a rank's cores being its own.
std::string askedFor(const ReadOptions& read) {
    const Options& options = read.options;
    return std::to_string(static_cast<int>(options.command)) + ' ' +
           std::to_string(options.search.k1) + ' ' + std::to_string(options.search.k2) + ' ' +
           std::to_string(options.search.k1Span) + ' ' + std::to_string(options.search.k2Span) +
           ' ' + std::to_string(options.search.from) + ' ' + std::to_string(options.search.to) +
           ' ' + std::to_string(static_cast<int>(options.search.format)) + ' ' +
           std::to_string(static_cast<int>(options.search.count)) + ' ' +
           (options.output ? "1" + *options.output : "0") + ' ' +
           (options.check ? "1" + *options.check : "0") + ' ' + std::to_string(options.checkFrom) +
           ' ' + std::to_string(options.checkTo) + ' ' +
           (read.refusal.empty() ? "" : "refused"); // in each rank's language
}

// The lowest rank started with other options than rank 0, or INT_MAX where
// all agree. Every rank asks, before anything is written.
int firstDiffering(const ReadOptions& read, int rank) {
    const std::string search = askedFor(read);
    int size = static_cast<int>(search.size());
    MPI_Bcast(&size, 1, MPI_INT, 0, MPI_COMM_WORLD);
    std::string ranks0(static_cast<std::size_t>(size), '\0');
    if (rank == 0) {
        ranks0 = search;
    }
    MPI_Bcast(ranks0.data(), size, MPI_CHAR, 0, MPI_COMM_WORLD);
    int mine = ranks0 == search ? INT_MAX : rank;
    int first = INT_MAX;
    MPI_Allreduce(&mine, &first, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    return first;
}

} // namespace

int runCluster(int argc, char* argv[]) {
    int threads = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &threads);
    int rank = 0;
    int ranks = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    const ReadOptions read = readOptions(argc, argv, false);
    std::string refusal = read.refusal;
    if (refusal.empty() && read.options.command != Options::Command::Search &&
        read.options.command != Options::Command::Check &&
        read.options.command != Options::Command::Help &&
        read.options.command != Options::Command::Version) {
        refusal = read.options.command == Options::Command::Report
                      ? tr("--report gibt es in quandrelle, nicht hier")
                      : tr("braucht --search oder --check");
    }
    int exitStatus = 0;
    if (const int differing = firstDiffering(read, rank); differing != INT_MAX) {
        if (rank == 0) {
            std::fprintf(stderr,
                         tr("%s: Rang %d ist mit anderen Optionen gestartet als Rang 0; "
                            "ein Auftrag ist eine Suche; nichts geschrieben\n"),
                         kProgram, differing);
        }
        exitStatus = 2;
    } else if (!refusal.empty()) {
        if (rank == 0) {
            std::fprintf(stderr, "%s: %s\n", kProgram, refusal.c_str());
            std::fprintf(stderr, tr(kUsage), kProgram);
        }
        exitStatus = 2;
    } else if (read.options.command == Options::Command::Help) {
        exitStatus = rank == 0 ? printText(helpText(), kProgram) : 0;
    } else if (read.options.command == Options::Command::Version) {
        exitStatus = rank == 0 ? printText(versionText(kProgram), kProgram) : 0;
    } else if (threads < MPI_THREAD_FUNNELED) {
        // The sieve's helper threads run beside the one thread that speaks
        // MPI, which an MPI must allow.
        if (rank == 0) {
            std::fprintf(stderr,
                         tr("%s: diese MPI-Bibliothek erlaubt keine Threads neben MPI "
                            "(MPI_THREAD_FUNNELED); bitte eine andere nehmen\n"),
                         kProgram);
        }
        exitStatus = 1;
    } else {
        if (rank == 0) {
            os::prepareStandardStreams();
        }
        const std::atomic<int>& stop = os::catchStopSignals(true);
        bool allSaidGoodbye = true;
        std::optional<FileCheck> check;
        SearchRequest search = read.options.search;
        // The way the parts are sieved, which an older journal of FILE
        // decides: only rank 0 reads FILE, and tells the others.
        int version = Journal::kVersion;
        if (read.options.output) {
            version = rank == 0 ? journalVersionOf(*read.options.output) : version;
            MPI_Bcast(&version, 1, MPI_INT, 0, MPI_COMM_WORLD);
        }
        if (read.options.check) {
            // The others learn FILE's search, or that there is none.
            std::array<std::int64_t, 10> asked{};
            if (rank == 0) {
                check.emplace(*read.options.check);
                const SearchRequest& found = check->search();
                asked = {check->state() == FileCheck::State::Ready ? 0 : 1,
                         found.k1,
                         found.k2,
                         static_cast<std::int64_t>(found.from),
                         static_cast<std::int64_t>(found.to),
                         static_cast<std::int64_t>(found.format),
                         found.count ? 1 : 0,
                         static_cast<std::int64_t>(found.k1Span),
                         static_cast<std::int64_t>(found.k2Span),
                         check->version()};
            }
            MPI_Bcast(asked.data(), static_cast<int>(asked.size()), MPI_INT64_T, 0, MPI_COMM_WORLD);
            search = {asked[1],
                      asked[2],
                      static_cast<std::uint64_t>(asked[3]),
                      static_cast<std::uint64_t>(asked[4]),
                      static_cast<SearchFormat>(asked[5]),
                      asked[6] != 0,
                      static_cast<std::uint64_t>(asked[7]),
                      static_cast<std::uint64_t>(asked[8])};
            version = static_cast<int>(asked[9]);
            if (asked[0] != 0) {
                exitStatus = rank == 0 ? check->run(0, 0, nullptr, stop, kProgram, 0) : 0;
                MPI_Finalize();
                return exitStatus;
            }
        }
        if (rank == 0) {
            ClusterExchange exchange;
            exitStatus = check ? check->run(read.options.checkFrom, read.options.checkTo,
                                            progressStream(read.options), stop, kProgram,
                                            helpersFor(read.options), &exchange)
                               : coordinate(read.options, exchange, stop);
            allSaidGoodbye = exchange.stopWorkers(ranks, exitStatus);
        } else {
            exitStatus = work(search, searchWay(search, sievesEveryNumber(version)),
                              PartPlan(search.from, search.to), helpersFor(read.options), stop);
        }
        if (stop.load() != 0 || !allSaidGoodbye) {
            // A signal to this process: mpirun or the scheduler is ending
            // the job, and would not see it through MPI_Finalize; or a rank
            // is gone, which MPI_Finalize would wait for. What had to be
            // written is.
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(exitStatus);
        }
    }
    MPI_Finalize();
    return exitStatus;
}

} // namespace quandrelle
