// SPDX-License-Identifier: GPL-3.0-or-later
// FILE and its journal on a disk, in a folder of their own: a search goes on
// from the parts its journal holds, once what follows them is cut off, and
// ends with the files of a run that was never stopped; whatever is another
// search's, or not what its journal says, is refused in one line naming it,
// with nothing changed; a second run meanwhile is kept out by the lock; a
// file that cannot be read or written is named with the system's words.
// POSIX files.
#include "command_line/result_file.hpp"

#include "command_line/german_quotes.hpp"
#include "command_line/journal.hpp"
#include "command_line/run.hpp"
#include "command_line/search_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace quandrelle {
namespace {

const std::atomic<int> neverStopped{0};
constexpr char kProgram[] = "result file test";
// The primes in three parts: [2, 262145], [262146, 524289], [524290, 786433].
const SearchRequest kPrimes{0, 1, 2, 786'433};

const PartPlan& plan() {
    static const PartPlan parts(kPrimes.from, kPrimes.to);
    return parts;
}

// A folder of its own in the temporary folder, removed with all it holds.
class Folder {
public:
    Folder() {
        std::string name = (std::filesystem::temp_directory_path() / "quandrelle-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) {
            path = name;
        }
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ignored);
        }
    }

    std::string path;
};

std::string bytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the folder holds, by name: a file's bytes, or that it is a folder.
std::map<std::string, std::string> contents(const std::string& folder) {
    std::map<std::string, std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        held[entry.path().filename().string()] =
            entry.is_directory() ? "(a folder)" : bytesOf(entry.path().string());
    }
    return held;
}

// Whether the bytes are those wanted; where not, how long they are and
// where they differ first, not the megabytes themselves (GoogleTest's diff
// of so many lines would take more memory than a machine has).
::testing::AssertionResult sameBytes(const std::string& got, const std::string& wanted) {
    if (got == wanted) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) {
        ++at;
    }
    return ::testing::AssertionFailure()
           << got.size() << " bytes, not " << wanted.size() << ", differing from byte " << at;
}

::testing::AssertionResult sameFiles(const std::map<std::string, std::string>& got,
                                     const std::map<std::string, std::string>& wanted) {
    ::testing::AssertionResult same = ::testing::AssertionSuccess();
    for (const auto& [name, bytes] : wanted) {
        const auto found = got.find(name);
        if (found == got.end()) {
            same = ::testing::AssertionFailure() << same.message() << " no " << name << ";";
        } else if (const auto result = sameBytes(found->second, bytes); !result) {
            same = ::testing::AssertionFailure()
                   << same.message() << " " << name << " has " << result.message() << ";";
        }
    }
    for (const auto& [name, bytes] : got) {
        if (!wanted.contains(name)) {
            same = ::testing::AssertionFailure() << same.message() << " " << name << " is new;";
        }
    }
    return same;
}

// The files of the whole search, and where their parts end: FILE after each
// part, the journal with each number of part lines; and the journal as
// version 2 writes it, which holds σ over every number.
struct Whole {
    std::string file;
    std::string journal;
    std::string journal2;
    std::vector<JournalPart> parts;
    std::vector<std::uint64_t> partEnds;
    std::vector<std::size_t> journalEnds;
};

const Whole& whole() {
    static const Whole search = [] {
        Whole made;
        const Folder folder;
        const std::string path = folder.path + "/primes";
        if (searchToFile(kPrimes, path, nullptr, neverStopped, kProgram, 1) != 0) {
            return made;
        }
        made.file = bytesOf(path);
        made.journal = bytesOf(path + ".journal");
        // A run goes on in the version of the journal it finds.
        put(path, startedText());
        put(path + ".journal", journalHeader(kPrimes, 2));
        if (searchToFile(kPrimes, path, nullptr, neverStopped, kProgram, 1) != 0 ||
            bytesOf(path) != made.file) {
            return made;
        }
        made.journal2 = bytesOf(path + ".journal");
        bool searchLineOnly = false;
        const std::optional<Journal> journal = readJournal(made.journal, searchLineOnly);
        if (!journal) {
            return made;
        }
        made.parts = journal->parts;
        for (const JournalPart& part : journal->parts) {
            made.partEnds.push_back(part.bytes);
        }
        for (std::size_t end = made.journal.find('\n', made.journal.find('\n') + 1);
             end != std::string::npos; end = made.journal.find('\n', end + 1)) {
            made.journalEnds.push_back(end + 1);
        }
        return made;
    }();
    return search;
}

// The journal of version 2 as version 1 wrote it: no hash in the part lines.
std::string asVersion1(const std::string& journal) {
    std::istringstream lines(journal);
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (line == "quandrelle journal 2") {
            line = "quandrelle journal 1";
        } else if (line.starts_with("part ")) {
            std::size_t hash = 0;
            for (int field = 0; field < 5; ++field) {
                hash = line.find(' ', hash) + 1;
            }
            line.erase(hash, line.find(' ', hash) + 1 - hash);
        }
        text += line + "\n";
    }
    return text;
}

// σ(n) for 0 ≤ n ≤ last, by adding each divisor to its multiples.
std::vector<std::uint64_t> divisorSums(std::uint64_t last) {
    std::vector<std::uint64_t> sigma(last + 1, 0);
    for (std::uint64_t d = 1; d <= last; ++d) {
        for (std::uint64_t m = d; m <= last; m += d) {
            sigma[m] += d;
        }
    }
    return sigma;
}

// Each part's checksum, the sum of σ(n)·(2n + 1) modulo 2^64: in version 3
// over the numbers a search of the primes sieves, which are none, and its
// hits; in version 2 over every number.
TEST(ResultFile, JournalChecksumsAreThoseOfTheirVersion) {
    const std::vector<std::uint64_t> sigma = divisorSums(kPrimes.to);
    for (const int version : {2, 3}) {
        SCOPED_TRACE("version " + std::to_string(version));
        bool searchLineOnly = false;
        const std::optional<Journal> journal =
            readJournal(version == 2 ? whole().journal2 : whole().journal, searchLineOnly);
        ASSERT_TRUE(journal);
        ASSERT_EQ(journal->version, version);
        ASSERT_EQ(journal->parts.size(), plan().count());
        for (const JournalPart& part : journal->parts) {
            std::uint64_t sum = 0;
            std::uint64_t primes = 0;
            for (std::uint64_t n = part.first; n <= part.last; ++n) {
                const bool prime = sigma[n] == n + 1;
                primes += prime ? 1 : 0;
                sum += version == 2 || prime ? sigma[n] * (2 * n + 1) : 0;
            }
            EXPECT_EQ(part.hits, primes);
            EXPECT_EQ(part.checksum, sum) << part.first;
        }
    }
}

class ResultFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty()) << std::strerror(errno);
        ASSERT_EQ(whole().partEnds.size(), 3U) << "the search into a file failed";
        ASSERT_EQ(whole().journalEnds.size(), 4U);
        ASSERT_FALSE(whole().journal2.empty()) << "the search with a journal of version 2 failed";
    }

    // FILE and its journal as given, or none where nothing is.
    void lay(const std::optional<std::string>& file, const std::optional<std::string>& journal) {
        std::filesystem::remove(path);
        std::filesystem::remove(journalPath);
        if (file) {
            put(path, *file);
        }
        if (journal) {
            put(journalPath, *journal);
        }
    }

    const Folder folder;
    const std::string path = folder.path + "/primes";
    const std::string journalPath = path + ".journal";
};

struct Resume {
    const char* what;
    std::optional<std::string> file;
    std::optional<std::string> journal;
    std::uint64_t partsDone;
    std::size_t fileKept;    // FILE's length once the run is ready
    std::size_t journalKept; // the journal's
    int version = Journal::kVersion;
};

// Whatever a stop or a crash left after the journal's last whole line is
// cut off before the run goes on from there, and it ends with the files of
// the whole search. A journal of version 1 or 2 is continued in its version,
// with the checksums of σ over every number.
TEST_F(ResultFileOnDisk, GoesOnWhereTheJournalEnds) {
    const std::string& file = whole().file;
    const std::string& journal = whole().journal;
    const std::vector<std::uint64_t>& part = whole().partEnds;
    const std::vector<std::size_t>& line = whole().journalEnds;
    const std::string started = startedText();
    const std::string old = asVersion1(whole().journal2);
    const std::string& journal2 = whole().journal2;
    const std::size_t oldHeader = old.find('\n', old.find('\n') + 1) + 1;
    const std::size_t oldWithOne = old.find('\n', oldHeader) + 1;
    const std::vector<Resume> resumes = {
        {"nothing yet", std::nullopt, std::nullopt, 0, started.size(), line[0]},
        {"the first line cut short", started.substr(0, 5), std::nullopt, 0, started.size(),
         line[0]},
        {"the first line alone", started, std::nullopt, 0, started.size(), line[0]},
        // A file system that made the length durable before the bytes.
        {"zeros in place of the first line", std::string(started.size(), '\0'), std::nullopt, 0,
         started.size(), line[0]},
        {"the first line, its end zeros", started.substr(0, 6) + std::string(4, '\0'), std::nullopt,
         0, started.size(), line[0]},
        {"the first line cut short beside a new journal", started.substr(0, 5),
         journal.substr(0, line[0]), 0, started.size(), line[0]},
        {"a line cut short after the first part", file.substr(0, part[0] + 30),
         journal.substr(0, line[1]), 1, part[0], line[1]},
        {"the journal's line of the second part cut short", file.substr(0, part[1]),
         journal.substr(0, line[1] + 12), 1, part[0], line[1]},
        {"the abort line after two parts", file.substr(0, part[1]) + abortedText(plan().first(2)),
         journal.substr(0, line[2]), 2, part[1], line[2]},
        {"every part, not the last line", file.substr(0, part[2]), journal, 3, part[2], line[3]},
        {"every part and the last line cut short", file.substr(0, part[2] + 4), journal, 3, part[2],
         line[3]},
        {"every part and the abort line", file.substr(0, part[2]) + abortedText(kPrimes.to + 1),
         journal, 3, part[2], line[3]},
        {"a version 1 journal of one part", file.substr(0, part[0] + 7), old.substr(0, oldWithOne),
         1, part[0], oldWithOne, 1},
        {"a version 2 journal of one part", file.substr(0, part[0] + 7),
         journal2.substr(0, journal2.find('\n', line[0]) + 1), 1, part[0],
         journal2.find('\n', line[0]) + 1, 2},
    };
    const auto journalOf = [&](int version) -> const std::string& {
        return version == 1 ? old : version == 2 ? journal2 : journal;
    };
    for (const Resume& resume : resumes) {
        SCOPED_TRACE(resume.what);
        lay(resume.file, resume.journal);
        {
            const ResultFile ready(path, kPrimes, plan(), neverStopped);
            ASSERT_EQ(ready.state(), ResultFile::State::Ready) << ready.why();
            EXPECT_EQ(ready.why(), "");
            EXPECT_EQ(ready.partsDone(), resume.partsDone);
            const std::size_t done = resume.partsDone > 0 ? part[resume.partsDone - 1] : 0;
            const std::string lines =
                done > 0 ? file.substr(started.size(), done - started.size()) : "";
            EXPECT_EQ(ready.hits(), static_cast<std::uint64_t>(std::ranges::count(lines, '\n')));
            EXPECT_TRUE(sameBytes(bytesOf(path), file.substr(0, resume.fileKept)));
            EXPECT_EQ(bytesOf(journalPath),
                      journalOf(resume.version).substr(0, resume.journalKept));
        }
        EXPECT_EQ(searchToFile(kPrimes, path, nullptr, neverStopped, kProgram, 1), 0);
        EXPECT_TRUE(sameFiles(contents(folder.path),
                              {{"primes", file}, {"primes.journal", journalOf(resume.version)}}));
    }
}

// A file that holds the whole search is left as it is, whichever version
// its journal has.
TEST_F(ResultFileOnDisk, HasNothingToDoWhereTheSearchIsWhole) {
    for (const std::string& journal :
         {whole().journal, whole().journal2, asVersion1(whole().journal2)}) {
        SCOPED_TRACE(journal.substr(0, 20));
        lay(whole().file, journal);
        const std::map<std::string, std::string> before = contents(folder.path);
        {
            const ResultFile finished(path, kPrimes, plan(), neverStopped);
            EXPECT_EQ(finished.state(), ResultFile::State::Finished) << finished.why();
            EXPECT_EQ(finished.partsDone(), plan().count());
        }
        EXPECT_EQ(searchToFile(kPrimes, path, nullptr, neverStopped, kProgram, 1), 0);
        EXPECT_TRUE(sameFiles(contents(folder.path), before));
    }
}

struct Refusal {
    std::string what;
    std::optional<std::string> file;
    std::optional<std::string> journal;
    std::string why;
};

// `text` with the first `from` replaced by `to` from `at` on.
std::string replaced(std::string text, std::size_t at, const std::string& from,
                     const std::string& to) {
    const std::size_t found = text.find(from, at);
    if (found != std::string::npos) {
        text.replace(found, from.size(), to);
    }
    return text;
}

// A digit in the middle of the part's lines, changed: the same length and
// the same number of lines, another hash.
std::string digitChangedIn(std::size_t part) {
    std::string file = whole().file;
    const std::size_t from = part > 0 ? whole().partEnds[part - 1] : startedText().size();
    std::size_t at = (from + whole().partEnds[part]) / 2;
    while (file[at] < '0' || file[at] > '8') {
        ++at;
    }
    ++file[at];
    return file;
}

// Every refusal names what is wrong, and neither file is changed, nor is a
// file left where there was none; searchToFile ends with status 2.
TEST_F(ResultFileOnDisk, RefusesWhatIsNotThisSearchChangingNothing) {
    const std::string& file = whole().file;
    const std::string& journal = whole().journal;
    const std::string inFile = inGermanQuotes(path);
    const std::string inJournal = inGermanQuotes(journalPath);
    const std::string unchanged = "; nichts geändert";
    const std::string mismatch = inFile + " passt nicht zu seinem Journal";
    const auto damaged = [&](std::uint64_t part) {
        return mismatch + ": Teil " + std::to_string(part + 1) + " (" +
               std::to_string(plan().first(part)) + " bis " + std::to_string(plan().last(part)) +
               ") ist nicht, was das Journal von ihm sagt" + unchanged;
    };
    const std::size_t lineOfTheThird = whole().journalEnds[2];
    std::vector<Refusal> refusals = {
        {"another search's journal", file,
         replaced(journal, 0, "search 0 1 from 2 to", "search 0 1 from 3 to"),
         inJournal + " gehört zu einer anderen Suche („search 0 1 from 3 to 786433“)" + unchanged},
        {"a journal of a wrong search line", file,
         replaced(journal, 0, "search 0 1 from 2", "search 0 +1 from 2"),
         inJournal + " gehört zu einer anderen Suche" + unchanged},
        {"no journal", file, "Einkaufsliste\n",
         inJournal + " ist kein Journal einer Suche" + unchanged},
        {"a file with no journal", "Einkaufsliste\n", std::nullopt,
         inFile + " gibt es schon, aber kein Journal " + inJournal +
             " dazu: die Datei einer anderen Suche?" + unchanged},
        {"a journal with no file", std::nullopt, journal,
         mismatch + ", das es ohne die Datei gibt" + unchanged},
        {"the first line another", replaced(file, 0, "Suche gestartet", "Suche begonnen"), journal,
         mismatch + " (erste Zeile)" + unchanged},
        {"a part line of another plan", file,
         replaced(journal, lineOfTheThird, " 786433 ", " 786432 "),
         inJournal + ", Zeile 5: kein Teil dieser Suche" + unchanged},
        {"a part more than the search has", file,
         journal + journalPartLine({786'434, 1'048'577, 0, 0, 0, file.size()}, 2),
         inJournal + ", Zeile 6: kein Teil dieser Suche" + unchanged},
        {"a line that is no part line", file,
         journal.substr(0, whole().journalEnds[1]) + "Teil 2\n" +
             journal.substr(whole().journalEnds[1]),
         inJournal + ", Zeile 4: kein Teil dieser Suche" + unchanged},
        {"a file shorter than its journal", file.substr(0, whole().partEnds[1] - 1), journal,
         damaged(1)},
        {"a line left out of the second part",
         file.substr(0, whole().partEnds[0]) +
             file.substr(file.find('\n', whole().partEnds[0]) + 1),
         journal, damaged(1)},
        {"bytes after the last line", file + "x\n", journal,
         inFile + " hat nach dem Ende der Suche noch 2 Bytes" + unchanged},
        {"the last line twice", file + finishedText(), journal,
         inFile + " hat nach dem Ende der Suche noch " + std::to_string(finishedText().size()) +
             " Bytes" + unchanged},
    };
    for (std::size_t part = 0; part < plan().count(); ++part) {
        refusals.push_back({"a digit changed in part " + std::to_string(part + 1),
                            digitChangedIn(part), journal, damaged(part)});
    }
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        lay(refusal.file, refusal.journal);
        const std::map<std::string, std::string> before = contents(folder.path);
        {
            const ResultFile refused(path, kPrimes, plan(), neverStopped);
            EXPECT_EQ(refused.state(), ResultFile::State::Refused);
            EXPECT_EQ(refused.why(), refusal.why);
        }
        EXPECT_TRUE(sameFiles(contents(folder.path), before));
        EXPECT_EQ(searchToFile(kPrimes, path, nullptr, neverStopped, kProgram, 1), 2);
        EXPECT_TRUE(sameFiles(contents(folder.path), before));
    }
}

// While one run holds FILE, a second is refused and changes nothing, and the
// first goes on undisturbed; once the first has ended, the next may run.
TEST_F(ResultFileOnDisk, ASecondRunIsKeptOut) {
    lay(whole().file.substr(0, whole().partEnds[0] + 10),
        whole().journal.substr(0, whole().journalEnds[1]));
    {
        ResultFile first(path, kPrimes, plan(), neverStopped);
        ASSERT_EQ(first.state(), ResultFile::State::Ready) << first.why();
        const std::map<std::string, std::string> before = contents(folder.path);
        {
            const ResultFile second(path, kPrimes, plan(), neverStopped);
            EXPECT_EQ(second.state(), ResultFile::State::Refused);
            EXPECT_EQ(second.why(), inGermanQuotes(path) +
                                        " wird gerade von einem anderen Lauf geschrieben; "
                                        "nichts geändert");
        }
        EXPECT_EQ(searchToFile(kPrimes, path, nullptr, neverStopped, kProgram, 1), 2);
        EXPECT_TRUE(sameFiles(contents(folder.path), before));
        const std::string lines =
            whole().file.substr(whole().partEnds[0], whole().partEnds[1] - whole().partEnds[0]);
        EXPECT_TRUE(first.write(1, lines));
        const JournalPart& second = whole().parts[1];
        EXPECT_TRUE(first.endPart({1, plan().first(2), "", true, second.hits, second.checksum}));
        EXPECT_TRUE(first.finish(false, plan().first(2)));
        EXPECT_EQ(first.why(), "");
        EXPECT_EQ(first.partsDone(), 2U);
    }
    EXPECT_TRUE(sameBytes(bytesOf(path), whole().file.substr(0, whole().partEnds[1]) +
                                             abortedText(plan().first(2))));
    EXPECT_EQ(bytesOf(journalPath), whole().journal.substr(0, whole().journalEnds[2]));
    EXPECT_EQ(searchToFile(kPrimes, path, nullptr, neverStopped, kProgram, 1), 0);
    EXPECT_TRUE(sameFiles(contents(folder.path),
                          {{"primes", whole().file}, {"primes.journal", whole().journal}}));
}

struct Unusable {
    const char* what;
    std::string folder; // made before the run, in place of a file
    std::string path;   // FILE
    std::string named;  // the file the message names
    const char* doing;
    const char* why; // the system's error, in the German of the messages
};

// A file that cannot be read or written fails in one line that names it
// and says why, and the run leaves no file of its own behind.
TEST_F(ResultFileOnDisk, NamesTheFileThatCannotBeUsed) {
    const std::vector<Unusable> failures = {
        {"the journal a folder", journalPath, path, journalPath, "lesen", "Ist ein Verzeichnis"},
        {"FILE a folder", path, path, path, "schreiben", "Ist ein Verzeichnis"},
        {"the new journal a folder", journalPath + ".new", path, journalPath + ".new", "schreiben",
         "Ist ein Verzeichnis"},
        {"FILE in a folder that is not there", "", folder.path + "/nowhere/primes",
         folder.path + "/nowhere/primes", "schreiben", "Datei oder Verzeichnis nicht gefunden"},
    };
    for (const Unusable& failure : failures) {
        SCOPED_TRACE(failure.what);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(journalPath);
        std::filesystem::remove_all(journalPath + ".new");
        if (!failure.folder.empty()) {
            std::filesystem::create_directory(failure.folder);
        }
        const std::map<std::string, std::string> before = contents(folder.path);
        {
            const ResultFile failed(failure.path, kPrimes, plan(), neverStopped);
            EXPECT_EQ(failed.state(), ResultFile::State::Failed);
            EXPECT_EQ(failed.why(), "kann " + inGermanQuotes(failure.named) + " nicht " +
                                        failure.doing + ": " + failure.why);
        }
        EXPECT_TRUE(sameFiles(contents(folder.path), before));
        EXPECT_EQ(searchToFile(kPrimes, failure.path, nullptr, neverStopped, kProgram, 1), 1);
        EXPECT_TRUE(sameFiles(contents(folder.path), before));
    }
}

} // namespace
} // namespace quandrelle
