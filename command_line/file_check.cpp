// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_check.hpp"

#include "message_catalogue.hpp"
#include "operating_system.hpp"
#include "result_file.hpp"
#include "search_lines.hpp"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace quandrelle {

// Sieves the parts of a finished or unfinished search again and compares them with its journal and
// result file. The constructor opens, locks and reads, leaving in state_ whether a check is
// possible; run() then starts the search with this object as the destination of its output.
// write() compares and hashes one part's lines as they come, endPart() compares the part's totals
// and notes a disagreement, and checkEnds() looks at the text around the parts. Disagreements are
// collected and printed at the end, while a failed read changes state_ and ends the check without
// a summary.
FileCheck::FileCheck(std::string path) : path_(std::move(path)) {
    read();
}

FileCheck::~FileCheck() {
    if (file_ >= 0) {
        os::closeFile(file_);
    }
}

void FileCheck::read() {
    const auto failed = [this](const std::string& path) {
        state_ = State::Failed;
        why_ = tr("kann „%s“ nicht lesen: %s", path, os::errorText(errno));
    };
    const auto noSearch = [this](std::string why) {
        state_ = State::NoSearch;
        why_ = std::move(why);
    };
    file_ = os::openToRead(path_);
    if (file_ < 0) {
        failed(path_);
        if (errno == ENOENT) {
            state_ = State::NoSearch;
        }
        return;
    }
    // The lock comes before the journal is read, so that journal and FILE are not read while a run
    // is still adding to them. A lock held elsewhere counts as NoSearch, which run() turns into
    // status 2 instead of 1.
    if (!os::lockFile(file_, false)) {
        if (errno == EWOULDBLOCK) {
            noSearch(tr("„%s“ wird gerade von einem Lauf geschrieben", path_));
        } else {
            failed(path_);
        }
        return;
    }
    const std::string journalPath = path_ + ".journal";
    std::string text;
    if (!readWholeFile(journalPath, text)) {
        if (errno == ENOENT) {
            noSearch(tr("„%s“ hat kein Journal „%s“: keine Datei einer Suche", path_, journalPath));
        } else {
            failed(journalPath);
        }
        return;
    }
    bool searchLineOnly = false;
    std::optional<Journal> journal = readJournal(text, searchLineOnly);
    if (!journal) {
        noSearch(tr("„%s“ ist kein Journal einer Suche", journalPath));
        return;
    }
    journal_ = std::move(*journal);
    plan_.emplace(journal_.search.from, journal_.search.to);
    if (const std::size_t bad = firstPartNotIn(journal_, *plan_); bad < journal_.parts.size()) {
        noSearch(
            tr("„%s“, Zeile %s: kein Teil seiner Suche", journalPath, std::to_string(bad + 3)));
    }
}

void FileCheck::start(std::uint64_t part) {
    part_ = part;
    // A journal part's `bytes` is the offset in FILE where the part ends, so each part starts
    // where the one before it ended, and part 0 right after the opening text. If part 0 ends at
    // 5000, part 1 is compared from 5000 on.
    at_ = part == 0 ? startedText(journal_.search).size() : journal_.parts[part - 1].bytes;
    linesDiffer_ = false;
    hash_ = ByteHash();
    counts_.clear();
}

// Holds the state of a single part, so a part's pieces must come in order and not mixed with
// another's: a piece of a different part starts the comparison afresh. Differing lines are no
// failure; false is returned only when reading is no longer possible.
bool FileCheck::write(std::uint64_t part, std::string_view lines) {
    if (state_ != State::Ready) {
        return false;
    }
    if (part_ != part) {
        start(part);
    }
    if (journal_.search.count) {
        // Neither at_ nor hash_ moves here, so endPart() expects the part to add no bytes to FILE.
        counts_ += lines; // FILE holds none of them
        return true;
    }
    hash_.add(lines);
    // After a first difference FILE is not read again for this part, but the hash and at_ still
    // take in every line.
    if (lines.empty() || linesDiffer_) {
        at_ += lines.size();
        return true;
    }
    std::string inFile;
    // The read stops at the part's end in the journal. With 30 bytes left there and 50 sieved, 30
    // are read, and the unequal lengths make the lines differ; past the end the count is 0, as the
    // unsigned subtraction would wrap.
    const std::uint64_t end = journal_.parts[part].bytes;
    const std::size_t count =
        end > at_ ? static_cast<std::size_t>(std::min<std::uint64_t>(end - at_, lines.size())) : 0;
    if (!bytesAt(file_, at_, count, inFile)) {
        state_ = State::Failed;
        why_ = tr("kann „%s“ nicht lesen: %s", path_, os::errorText(errno));
        return false;
    }
    linesDiffer_ = inFile != lines;
    at_ += lines.size();
    return true;
}

bool FileCheck::endPart(const Piece& last) {
    if (part_ != last.part) {
        start(last.part); // a part without a hit
    }
    const JournalPart& part = journal_.parts[last.part];
    std::vector<std::string> differ;
    // Equal lines are not enough: at_ short of the part's end means that the journal gives the
    // part more bytes than were sieved.
    if (linesDiffer_ || at_ != part.bytes) {
        differ.emplace_back(tr("die Zeilen in der Datei"));
    }
    if (last.hits != part.hits) {
        differ.push_back(tr("die Zahl der Treffer (%s im Journal, %s gesiebt)",
                            std::to_string(part.hits), std::to_string(last.hits)));
    }
    if (counts_ != part.counts) {
        differ.emplace_back(tr("die Treffer der Paare"));
    }
    if (last.checksum != part.checksum) {
        differ.emplace_back(tr("die Prüfsumme von σ"));
    }
    // Journals before version 2 are not held to a hash.
    if (journal_.version >= 2 && hash_.value() != part.hash) {
        differ.emplace_back(tr("der Hash im Journal"));
    }
    if (!differ.empty()) {
        std::string line = tr("Teil %s (%s bis %s) stimmt nicht: ", std::to_string(last.part + 1),
                              std::to_string(part.first), std::to_string(part.last));
        for (std::size_t i = 0; i < differ.size(); ++i) {
            line += (i == 0 ? "" : ", ") + differ[i];
        }
        disagreements_.push_back(line);
    }
    ++checked_;
    part_.reset();
    return state_ == State::Ready;
}

void FileCheck::checkEnds(std::uint64_t first, std::uint64_t end) {
    const std::vector<JournalPart>& parts = journal_.parts;
    const std::string started = startedText(journal_.search);
    // Built from the journal's own totals, not from the parts just sieved, so it can be compared
    // even when only the last parts were checked.
    const std::string finished =
        finishedText(journal_.search, hitsOf(journal_), tallyOf(journal_).lines());
    std::string bytes;
    if (first == 0 && bytesAt(file_, 0, started.size(), bytes) && bytes != started) {
        disagreements_.push_back(
            tr("Die erste Zeile ist nicht „%s“", started.substr(1, started.size() - 2)));
    }
    // The end is looked at only if the checked range reaches the plan's last part and the journal
    // holds them all.
    if (parts.empty() || end != plan_->count() || end != parts.size()) {
        return; // the search is not finished: whatever follows is cut off by the next run
    }
    std::uint64_t size = 0;
    if (!os::sizeOfFile(file_, size) ||
        !bytesAt(file_, parts.back().bytes, finished.size(), bytes)) {
        state_ = State::Failed;
        why_ = tr("kann „%s“ nicht lesen: %s", path_, os::errorText(errno));
        return;
    }
    // A run that stopped while it wrote the last line leaves part of it.
    if (bytes == finished && size > parts.back().bytes + finished.size()) {
        disagreements_.push_back(tr("Nach dem Ende der Suche stehen noch %s Bytes",
                                    std::to_string(size - parts.back().bytes - finished.size())));
    } else if (!finished.starts_with(bytes)) {
        // A mere beginning of the closing text passes, even an empty one; other text does not.
        // With the last part ending at 1000 and a closing text of 40 bytes, a file of 1050 is
        // reported above with 10 bytes too many.
        disagreements_.emplace_back(tr("Nach dem letzten Teil steht nicht das Ende der Suche"));
    }
}

int FileCheck::run(std::uint64_t from, std::uint64_t to, std::FILE* progress,
                   const std::atomic<int>& stop, const char* program, unsigned helpers,
                   PartExchange* exchange) {
    if (state_ != State::Ready) {
        std::fprintf(stderr, "%s: %s\n", program, why_.c_str());
        return state_ == State::NoSearch ? 2 : 1;
    }
    // The parts that overlap [from, to], of those the journal holds.
    const std::vector<JournalPart>& parts = journal_.parts;
    // Half-open range of part indices. For parts 1–100, 101–200 and 201–300, asking for 150 to 250
    // gives first 1 and end 3, so the last two are sieved whole. The max keeps end from falling
    // below first, which makes the range empty instead.
    const auto first = static_cast<std::uint64_t>(
        std::ranges::find_if(parts, [&](const JournalPart& part) { return part.last >= from; }) -
        parts.begin());
    const auto end = std::max(
        first,
        static_cast<std::uint64_t>(
            std::ranges::find_if(parts, [&](const JournalPart& part) { return part.first > to; }) -
            parts.begin()));
    PartOutput output(*this, *plan_, first, end);
    const int status = searchInParts(journal_.search, way(), *plan_, output, {first, end}, progress,
                                     stop, helpers, exchange);
    // After a stop the ends are left alone, since not all parts of the range were compared.
    if (state_ == State::Ready && status == 0) {
        checkEnds(first, end);
    }
    if (state_ != State::Ready) {
        std::fprintf(stderr, "%s: %s\n", program, why_.c_str());
        return 1;
    }
    std::string said;
    for (const std::string& line : disagreements_) {
        said += line + "\n";
    }
    said += tr("„%s“: ", path_);
    if (status != 0) {
        said += tr("Prüfung abgebrochen bei %s; ", std::to_string(output.nextNumber()));
    }
    const std::string count = std::to_string(checked_);
    const std::string wrong = std::to_string(disagreements_.size());
    said +=
        (checked_ == 1 ? tr("%s Teil geprüft, ", count) : tr("%s Teile geprüft, ", count)) +
        (disagreements_.empty() ? std::string(checked_ == 1 ? tr("er stimmt") : tr("alle stimmen"))
                                : (disagreements_.size() == 1 ? tr("%s stimmt nicht", wrong)
                                                              : tr("%s stimmen nicht", wrong))) +
        "\n";
    // The flush brings out write errors that buffering would hide until exit. A stop's status
    // takes precedence over the 1 for failed output.
    if (std::fputs(said.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, tr("%s: kann die Ausgabe nicht schreiben: %s\n"), program,
                     os::errorText(errno).c_str());
        return status != 0 ? status : 1;
    }
    if (status != 0) {
        return status;
    }
    return disagreements_.empty() ? 0 : 1;
}

} // namespace quandrelle
