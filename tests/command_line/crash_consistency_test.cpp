// SPDX-License-Identifier: GPL-3.0-or-later
// A search into a file, cut off by a power cut after any change it made to
// its files: whatever the disk kept of them, the same command goes on from
// there, never refuses, keeps every part the journal held, and ends with
// FILE and FILE.journal byte for byte those of a run that was never cut off.
// The files are in memory (fake_operating_system.cpp), whose log of every
// change says what an fsync had made durable at each point: the power cut
// comes after each of the few dozen changes in turn, and every state it may
// leave is resumed.
#include "fake_operating_system.hpp"

#include "command_line/byte_hash.hpp"
#include "command_line/line_output.hpp"
#include "command_line/operating_system.hpp"
#include "command_line/part_output.hpp"
#include "command_line/part_plan.hpp"
#include "command_line/part_sieve.hpp"
#include "command_line/report_and_search.hpp"
#include "command_line/result_file.hpp"
#include "command_line/run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace quandrelle {
namespace {

using fake::Files;
using fake::Operation;

const std::atomic<int> notStopped{0};
constexpr char kProgram[] = "crash test";
const std::string kFile = "primes";
const std::string kJournal = kFile + ".journal";
// The primes in three parts: two of 262,144 numbers, the fewest a part has,
// some 11,000 lines and half a megabyte each, and one of a single block, so
// that each of the hundreds of resumes sieves little.
const SearchRequest kPrimes{0, 1, 10'000'000'000, 10'000'000'000 + 2 * 262'144 + 16'384 - 1};

const PartPlan& plan() {
    static const PartPlan parts(kPrimes.from, kPrimes.to);
    return parts;
}

// The search into kFile on the disk as it is, as the command line runs it.
int searchIntoTheFile() {
    return searchToFile(kPrimes, kFile, nullptr, notStopped, kProgram, 1);
}

// The files of a run on an empty disk that nothing cut off.
const Files& uninterrupted() {
    static const Files files = [] {
        fake::reset();
        const int status = searchIntoTheFile();
        return status == 0 ? fake::files() : Files{};
    }();
    return files;
}

// Where `got` differs from `wanted`, in one line (the files are too long to
// print); empty where it does not.
std::string difference(const Files& got, const Files& wanted) {
    std::string said;
    for (const auto& [path, bytes] : wanted) {
        const auto found = got.find(path);
        if (found == got.end()) {
            said += " no " + path + ";";
            continue;
        }
        const std::string& have = found->second;
        if (have != bytes) {
            std::size_t at = 0;
            while (at < have.size() && at < bytes.size() && have[at] == bytes[at]) {
                ++at;
            }
            said += " " + path + " has " + std::to_string(have.size()) + " bytes, not " +
                    std::to_string(bytes.size()) + ", differing from byte " + std::to_string(at) +
                    ";";
        }
    }
    for (const auto& [path, bytes] : got) {
        if (!wanted.contains(path)) {
            said += " " + path + " is left over;";
        }
    }
    return said;
}

// The lines of `text` that end in LF, without it.
std::vector<std::string> wholeLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// What a journal's whole part lines say is done: how many parts, and FILE's
// length with them (its last field), or 0 where it holds none.
struct Kept {
    std::size_t parts = 0;
    std::uint64_t bytes = 0;
};

Kept keptBy(const std::string& journal) {
    Kept kept;
    for (const std::string& line : wholeLines(journal)) {
        if (line.starts_with("part ")) {
            ++kept.parts;
            kept.bytes = std::stoull(line.substr(line.rfind(' ') + 1));
        }
    }
    return kept;
}

// --- What a power cut leaves -------------------------------------------------

// What a file's bytes may be after a power cut: what its last fsync made
// durable, followed by any prefix of the changes since, in order, as a file
// system that wrote back part of them leaves it, a write cut short in its
// middle or before its last byte among them. Unsynced data lost whole is
// the first of them. Not among them: a length made durable without the
// bytes, zeros where they were, as a file system that orders neither may
// leave.
struct FileSinceSync {
    std::string synced;
    std::vector<const Operation*> since; // Append and Truncate
};

std::vector<std::string> whatMayBeLeft(const FileSinceSync& file) {
    std::vector<std::string> left{file.synced};
    std::string bytes = file.synced;
    for (const Operation* change : file.since) {
        if (change->kind == Operation::Kind::Append) {
            const std::size_t size = change->bytes.size();
            for (const std::size_t cut : {size / 2, size - 1}) {
                if (cut > 0 && cut < size) {
                    left.push_back(bytes + change->bytes.substr(0, cut));
                }
            }
            bytes += change->bytes;
        } else {
            bytes.resize(change->size, '\0');
        }
        left.push_back(bytes);
    }
    return left;
}

// Calls `visit` once with every state of the files that a power cut after
// the first `done` changes of `log` may leave, for every `done`, from
// `start` (whose files are all durable, with these `names`). The names are
// either as the changes left them, as a file system that writes them in
// order may keep them, or as the folder's last fsync made them durable.
void eachPowerCut(const Files& start, const std::map<std::string, int>& names,
                  const std::vector<Operation>& log,
                  const std::function<void(const Files& left, std::size_t done)>& visit) {
    std::map<int, FileSinceSync> files;
    for (const auto& [path, file] : names) {
        files[file].synced = start.at(path);
    }
    std::map<std::string, int> now = names;
    std::map<std::string, int> durable = names;
    // The same state is left by many points: each is resumed once.
    std::set<std::vector<std::tuple<std::string, std::size_t, std::size_t>>> seen;
    for (std::size_t done = 0;; ++done) {
        for (const std::map<std::string, int>* kept : {&now, &durable}) {
            std::vector<std::string> paths;
            std::vector<std::vector<std::string>> choices;
            for (const auto& [path, file] : *kept) {
                paths.push_back(path);
                choices.push_back(whatMayBeLeft(files[file]));
            }
            // Every choice of each file's bytes, one against the other.
            std::vector<std::size_t> chosen(paths.size(), 0);
            for (;;) {
                Files left;
                std::vector<std::tuple<std::string, std::size_t, std::size_t>> key;
                for (std::size_t i = 0; i < paths.size(); ++i) {
                    const std::string& bytes = choices[i][chosen[i]];
                    left[paths[i]] = bytes;
                    key.emplace_back(paths[i], bytes.size(), std::hash<std::string>{}(bytes));
                }
                if (seen.insert(key).second) {
                    visit(left, done);
                }
                std::size_t i = 0;
                while (i < paths.size() && ++chosen[i] == choices[i].size()) {
                    chosen[i++] = 0;
                }
                if (i == paths.size()) {
                    break;
                }
            }
        }
        if (done == log.size()) {
            return;
        }
        const Operation& change = log[done];
        switch (change.kind) {
        case Operation::Kind::Create:
            now[change.path] = change.file;
            files[change.file] = {};
            break;
        case Operation::Kind::Append:
        case Operation::Kind::Truncate:
            files[change.file].since.push_back(&change);
            break;
        case Operation::Kind::Sync:
            files[change.file] = {whatMayBeLeft(files[change.file]).back(), {}};
            break;
        case Operation::Kind::Rename:
            now.erase(change.path);
            now[change.to] = change.file;
            break;
        case Operation::Kind::Remove:
            now.erase(change.path);
            break;
        case Operation::Kind::SyncFolder:
            durable = now;
            break;
        }
    }
}

// Each change in a few words, to name the point of a power cut.
std::string described(const Operation& change) {
    switch (change.kind) {
    case Operation::Kind::Create:
        return "create " + change.path;
    case Operation::Kind::Append:
        return "append " + std::to_string(change.bytes.size()) + " bytes to " + change.path;
    case Operation::Kind::Truncate:
        return "truncate " + change.path + " to " + std::to_string(change.size);
    case Operation::Kind::Sync:
        return "fsync " + change.path;
    case Operation::Kind::Rename:
        return "rename " + change.path + " to " + change.to;
    case Operation::Kind::Remove:
        return "remove " + change.path;
    case Operation::Kind::SyncFolder:
        return "fsync the folder";
    }
    return "?";
}

std::string sizes(const Files& files) {
    std::string said;
    for (const auto& [path, bytes] : files) {
        said += " " + path + " " + std::to_string(bytes.size()) + " bytes;";
    }
    return said.empty() ? " no file" : said;
}

// The model itself, on a few changes made by hand: what was synced, and
// after it every prefix of what was not, a write cut short in it; a name
// whether or not the folder was synced; nothing else.
TEST(PowerCut, LeavesWhatWasSyncedAndAnyPrefixOfTheRest) {
    fake::reset();
    const int fd = os::openToAppend("a", true);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(os::writeSome(fd, "ab", 2), 2);
    ASSERT_TRUE(os::syncFile(fd));
    ASSERT_EQ(os::writeSome(fd, "cdef", 4), 4);
    ASSERT_TRUE(os::replaceFile("a", "b"));
    ASSERT_TRUE(os::syncFile(fd));
    ASSERT_TRUE(os::truncateFile(fd, 1));
    ASSERT_EQ(os::writeSome(fd, "xy", 2), 2);
    os::closeFile(fd);
    EXPECT_EQ(fake::files(), (Files{{"b", "axy"}}));
    std::set<Files> left;
    eachPowerCut({}, {}, fake::log(), [&](const Files& files, std::size_t /*done*/) {
        EXPECT_TRUE(left.insert(files).second) << "visited twice:" << sizes(files);
    });
    const std::set<Files> expected = {
        {},
        {{"a", ""}},
        {{"a", "a"}},
        {{"a", "ab"}},
        {{"a", "abcd"}},
        {{"a", "abcde"}},
        {{"a", "abcdef"}},
        {{"b", "ab"}},
        {{"b", "abcd"}},
        {{"b", "abcde"}},
        {{"b", "abcdef"}},
        {{"b", "a"}},
        {{"b", "ax"}},
        {{"b", "axy"}},
    };
    EXPECT_EQ(left, expected);
}

// --- Runs with their commits at fixed points ---------------------------------

// Each part's lines and totals, as the search's sieve makes them.
const std::vector<Piece>& sieved() {
    static const std::vector<Piece> parts = [] {
        std::vector<Piece> whole(plan().count());
        PartSieve sieve(kPrimes, searchWay(kPrimes), plan(), 1);
        for (std::uint64_t part = 0; part < plan().count(); ++part) {
            sieve.add(part);
        }
        while (!sieve.idle()) {
            if (std::optional<Piece> piece = sieve.step(std::chrono::milliseconds(50))) {
                Piece& into = whole[piece->part];
                into.lines += piece->lines;
                if (piece->last) {
                    into = {piece->part, piece->end,  std::move(into.lines),
                            true,        piece->hits, piece->checksum};
                }
            }
        }
        return whole;
    }();
    return parts;
}

// The part's lines in three pieces cut between lines, the last with the
// part's totals.
std::vector<Piece> inThreePieces(const Piece& whole) {
    std::vector<Piece> pieces;
    std::size_t from = 0;
    for (std::size_t i = 1; i <= 3; ++i) {
        std::size_t to = whole.lines.size();
        if (i < 3) {
            to = whole.lines.find('\n', whole.lines.size() * i / 3);
            to = to == std::string::npos ? whole.lines.size() : to + 1;
        }
        Piece piece{whole.part, whole.end,  whole.lines.substr(from, to - from),
                    i == 3,     whole.hits, whole.checksum};
        if (i < 3) {
            // Sieved up to its last hit.
            const std::size_t start = piece.lines.rfind('\n', piece.lines.size() - 2);
            piece.end =
                std::stoull(piece.lines.substr(start == std::string::npos ? 0 : start + 1)) + 1;
            piece.hits = 0;
            piece.checksum = 0;
        }
        pieces.push_back(std::move(piece));
        from = to;
    }
    return pieces;
}

// The search into kFile as searchInParts makes it, with what it leaves to
// the clock fixed: each part in three pieces, and the parts ended kept at
// once after every part but the second, so that one commit holds two parts.
// Where `stopIn` says so, a stop comes in that part after its first piece.
void writeWithFixedCommits(std::optional<std::uint64_t> stopIn) {
    ResultFile file(kFile, kPrimes, plan(), notStopped);
    ASSERT_EQ(file.state(), ResultFile::State::Ready) << file.why();
    PartOutput output(file, plan(), file.partsDone(), plan().count());
    for (std::uint64_t part = file.partsDone(); part < plan().count(); ++part) {
        const std::vector<Piece> pieces = inThreePieces(sieved()[part]);
        if (stopIn == part) {
            output.add(pieces.front());
            break;
        }
        for (const Piece& piece : pieces) {
            ASSERT_TRUE(output.takes(piece.part));
            output.add(piece);
        }
        if (part != 1) {
            EXPECT_TRUE(output.keep(true)) << file.why();
        }
    }
    EXPECT_TRUE(output.finish()) << file.why();
    EXPECT_TRUE(file.why().empty()) << file.why();
}

// The files a run stopped in its third part leaves.
Files leftByAStop() {
    fake::reset();
    writeWithFixedCommits(2);
    return fake::files();
}

// A tail to cut in both files: two parts in the journal and half the line
// of the third after them, and in FILE half the third part's lines after
// the two parts.
Files withTornTails() {
    const std::string& journal = uninterrupted().at(kJournal);
    std::size_t end = 0;
    for (int line = 0; line < 4; ++line) {
        end = journal.find('\n', end) + 1;
    }
    const std::size_t third = journal.find('\n', end) + 1;
    const std::string kept = journal.substr(0, end);
    const std::string& file = uninterrupted().at(kFile);
    const std::uint64_t bytes = keptBy(kept).bytes;
    const std::uint64_t thirdBytes = keptBy(journal.substr(0, third)).bytes;
    return {{kFile, file.substr(0, bytes + (thirdBytes - bytes) / 2)},
            {kJournal, journal.substr(0, end + (third - end) / 2)}};
}

TEST(CrashConsistency, TheSearchIsCutInThree) {
    EXPECT_EQ(plan().count(), 3U);
    for (std::uint64_t part = 0; part < plan().count(); ++part) {
        EXPECT_GT(sieved()[part].hits, 100U) << "part " << part;
    }
}

// FILE at the end holds what the search writes to a stream, and the journal
// says of each part what FILE holds of it: its numbers, its lines and their
// hash, and where they end.
TEST(CrashConsistency, FileIsTheStreamAndTheJournalSaysSo) {
    const Files& files = uninterrupted();
    ASSERT_EQ(files.size(), 2U) << sizes(files);
    fake::reset();
    const int fd = os::openToAppend("stream", true);
    {
        LineOutput out(fd, notStopped);
        ASSERT_EQ(searchToOutput(kPrimes, out, nullptr, notStopped, 1), 0);
    }
    os::closeFile(fd);
    const std::string& file = files.at(kFile);
    EXPECT_TRUE(fake::files().at("stream") == file)
        << difference(fake::files(), {{"stream", file}});
    const std::vector<std::string> lines = wholeLines(files.at(kJournal));
    ASSERT_EQ(lines.size(), 2 + plan().count());
    EXPECT_EQ(lines[0], "quandrelle journal 3");
    EXPECT_EQ(lines[1], "search 0 1 from 10000000000 to " + std::to_string(kPrimes.to));
    std::uint64_t from = std::string_view("\nSuche gestartet\n").size();
    for (std::uint64_t part = 0; part < plan().count(); ++part) {
        SCOPED_TRACE("part " + std::to_string(part));
        unsigned long long first = 0;
        unsigned long long last = 0;
        unsigned long long hits = 0;
        unsigned long long checksum = 0;
        unsigned long long hash = 0;
        unsigned long long to = 0;
        ASSERT_EQ(std::sscanf(lines[2 + part].c_str(), "part %llu %llu %llu %llx %llx %llu", &first,
                              &last, &hits, &checksum, &hash, &to),
                  6)
            << lines[2 + part];
        EXPECT_EQ(first, plan().first(part));
        EXPECT_EQ(last, plan().last(part));
        ASSERT_LE(to, file.size());
        const std::string_view bytes = std::string_view(file).substr(from, to - from);
        EXPECT_EQ(hits, static_cast<std::uint64_t>(std::ranges::count(bytes, '\n')));
        EXPECT_EQ(hits, sieved()[part].hits);
        EXPECT_EQ(checksum, sieved()[part].checksum);
        EXPECT_EQ(hash, ByteHash::of(bytes));
        from = to;
    }
    EXPECT_EQ(file.substr(from), "\nSuche beendet\n");
}

struct Run {
    const char* name;
    std::function<Files()> start;
    std::function<void()> run;
    bool endsWhole; // whether the run itself ends with the whole search
};

// Runs from an empty disk with their commits fixed, and the runs that go on
// from what a stop and a crash left.
const std::vector<Run> runs = {
    {"NeverStopped", [] { return Files{}; }, [] { writeWithFixedCommits(std::nullopt); }, true},
    {"Stopped", [] { return Files{}; }, [] { writeWithFixedCommits(2); }, false},
    {"GoingOnAfterAStop", leftByAStop, [] { EXPECT_EQ(searchIntoTheFile(), 0); }, true},
    {"GoingOnAfterACrash", withTornTails, [] { EXPECT_EQ(searchIntoTheFile(), 0); }, true},
};

void PrintTo(const Run& run, std::ostream* out) {
    *out << run.name;
}

class CrashConsistency : public ::testing::TestWithParam<Run> {};

TEST_P(CrashConsistency, EveryPowerCutIsResumedToTheWholeSearch) {
    const Files& whole = uninterrupted();
    ASSERT_FALSE(whole.empty()) << "the search into a file failed";
    const Files start = GetParam().start();
    fake::reset(start);
    const std::map<std::string, int> names = fake::names();
    GetParam().run();
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(fake::openDescriptors(), 0U);
    if (GetParam().endsWhole) {
        EXPECT_EQ(difference(fake::files(), whole), "");
    }
    const std::vector<Operation> log = fake::log();
    std::size_t states = 0;
    std::size_t failed = 0;
    std::size_t mostKept = 0;
    bool tornJournal = false;
    bool tailCut = false;
    eachPowerCut(start, names, log, [&](const Files& left, std::size_t done) {
        ++states;
        const auto journal = left.find(kJournal);
        const Kept kept = journal != left.end() ? keptBy(journal->second) : Kept{};
        mostKept = std::max(mostKept, kept.parts);
        tornJournal = tornJournal || (journal != left.end() && !journal->second.empty() &&
                                      journal->second.back() != '\n');
        const auto file = left.find(kFile);
        tailCut =
            tailCut || (kept.parts > 0 && file != left.end() && file->second.size() > kept.bytes);
        fake::reset(left);
        const int status = searchIntoTheFile();
        std::string wrong;
        if (status != 0) {
            wrong += " ended with status " + std::to_string(status) + ";";
        }
        wrong += difference(fake::files(), whole);
        for (const Operation& change : fake::log()) {
            if (kept.parts > 0 && change.path == kFile &&
                ((change.kind == Operation::Kind::Truncate && change.size < kept.bytes) ||
                 change.kind == Operation::Kind::Remove)) {
                wrong += " " + described(change) + " loses parts the journal held;";
            }
        }
        if (fake::openDescriptors() != 0) {
            wrong += " descriptors left open;";
        }
        if (!wrong.empty() && ++failed <= 5) {
            ADD_FAILURE() << "Power cut after " << done << " of " << log.size() << " changes"
                          << (done > 0 ? " (" + described(log[done - 1]) + ")" : std::string())
                          << ", leaving" << sizes(left) << " resumed:" << wrong;
        }
    });
    EXPECT_EQ(failed, 0U) << "of " << states << " states a power cut leaves";
    // What the cuts reached, so that the resumes were not all from nothing.
    EXPECT_GT(states, log.size());
    EXPECT_EQ(mostKept, GetParam().endsWhole ? plan().count() : 2U);
    EXPECT_TRUE(tornJournal) << "no power cut left a journal line cut short";
    EXPECT_TRUE(tailCut) << "no power cut left lines after the journal's end";
}

std::string runName(const ::testing::TestParamInfo<Run>& run) {
    return run.param.name;
}

INSTANTIATE_TEST_SUITE_P(Runs, CrashConsistency, ::testing::ValuesIn(runs), runName);

} // namespace
} // namespace quandrelle
