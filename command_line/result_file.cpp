// SPDX-License-Identifier: GPL-3.0-or-later
#include "result_file.hpp"

#include "german_quotes.hpp"
#include "operating_system.hpp"

#include "commands/output_texts.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace quandrelle {

namespace {

// Keeps a search's hits in a file that a later run can continue, with a journal beside it that
// records each finished part and the file's length by then. The constructor lets read compare both
// files with the request; only in the state Ready does prepare cut them back to what the journal
// covers and open them. After that commit adds parts, and finish or abort writes the closing line.
// A failed write or sync goes through fail, which ends all further writing.
std::string startedText() {
    return "\n" + std::string(kSearchStarted) + "\n";
}

std::string finishedText() {
    return "\n" + std::string(kSearchFinished) + "\n";
}

std::string journalHeader(const SearchRequest& request) {
    return "quandrelle journal 1\nsearch " + std::to_string(request.k1) + " " +
           std::to_string(request.k2) + " from " + std::to_string(request.from) + " to " +
           std::to_string(request.to) + "\n";
}

// `bytes` is the file's whole length after this part, not the part's own. With four numbers of 20
// digits and the 16 hex digits a line takes 106 characters, so it fits the buffer.
std::string partLine(std::uint64_t first, std::uint64_t last, std::uint64_t hits,
                     std::uint64_t checksum, std::uint64_t bytes) {
    char line[128];
    std::snprintf(line, sizeof line, "part %llu %llu %llu %016llx %llu\n",
                  static_cast<unsigned long long>(first), static_cast<unsigned long long>(last),
                  static_cast<unsigned long long>(hits), static_cast<unsigned long long>(checksum),
                  static_cast<unsigned long long>(bytes));
    return line;
}

struct PartLine {
    std::uint64_t first;
    std::uint64_t last;
    std::uint64_t hits;
    std::uint64_t bytes;
};

// A part line as partLine writes it, exactly, or nothing.
std::optional<PartLine> readPartLine(const std::string& line) {
    unsigned long long first = 0;
    unsigned long long last = 0;
    unsigned long long hits = 0;
    unsigned long long checksum = 0;
    unsigned long long bytes = 0;
    // sscanf lets extra blanks, signs, leading zeros and trailing text pass; writing the values
    // out again and comparing rejects them.
    if (std::sscanf(line.c_str(), "part %llu %llu %llu %llx %llu", &first, &last, &hits, &checksum,
                    &bytes) != 5 ||
        partLine(first, last, hits, checksum, bytes) != line + "\n") {
        return std::nullopt;
    }
    return PartLine{first, last, hits, bytes};
}

// The file's bytes, or nothing where it is not there.
std::optional<std::string> contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Up to `count` bytes of the file from `offset`.
std::string bytesOf(const std::string& path, std::uint64_t offset, std::uint64_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // A missing or shorter file gives fewer bytes or none, without padding, so callers can compare
    // the result directly.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::optional<std::uint64_t> sizeOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(in.tellg());
}

} // namespace

ResultFile::ResultFile(std::string path, const SearchRequest& request, const PartPlan& plan,
                       const std::atomic<int>& stop)
    : path_(std::move(path)), journalPath_(path_ + ".journal"), plan_(plan), stop_(stop) {
    read(request);
    if (state_ == State::Ready) {
        prepare(request);
    }
}

ResultFile::~ResultFile() {
    if (file_ >= 0) {
        os::closeFile(file_);
    }
    if (journal_ >= 0) {
        os::closeFile(journal_);
    }
}

// Finds out how far an earlier run got and sets the lengths and the part count that prepare works
// from. It only reads, which is why each refusal can say that nothing was changed.
void ResultFile::read(const SearchRequest& request) {
    const std::optional<std::uint64_t> fileSize = sizeOf(path_);
    const std::optional<std::string> journal = contents(journalPath_);
    const std::string unchanged = "; nichts geändert";
    if (!journal) {
        // A file of the first line alone, or part of it, is where a run
        // stopped before it had made its journal.
        const std::string started = startedText();
        // One byte more than the first line, so that a file with anything after that line differs,
        // while an empty or cut-off one still matches as a beginning.
        const std::string head = bytesOf(path_, 0, started.size() + 1);
        if (fileSize && started.compare(0, head.size(), head) != 0) {
            state_ = State::Refused;
            why_ = inGermanQuotes(path_) + " gibt es schon, aber kein Journal " +
                   inGermanQuotes(journalPath_) + " dazu: die Datei einer anderen Suche?" +
                   unchanged;
        }
        return; // a new search
    }
    // Only whole lines count: a crash may have cut the last one short.
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = journal->find('\n'); end != std::string::npos;
         from = end + 1, end = journal->find('\n', from)) {
        lines.push_back(journal->substr(from, end - from));
    }
    const std::string header = journalHeader(request);
    // The header's first line is compared alone, to tell a file that is no journal from the
    // journal of another search.
    if (lines.empty() || lines[0] + "\n" != header.substr(0, header.find('\n') + 1)) {
        state_ = State::Refused;
        why_ = inGermanQuotes(journalPath_) + " ist kein Journal einer Suche" + unchanged;
        return;
    }
    if (lines.size() < 2 || lines[0] + "\n" + lines[1] + "\n" != header) {
        state_ = State::Refused;
        why_ = inGermanQuotes(journalPath_) + " gehört zu einer anderen Suche" +
               (lines.size() < 2 ? "" : " („" + lines[1] + "“)") + unchanged;
        return;
    }
    const std::string mismatch = inGermanQuotes(path_) + " passt nicht zu seinem Journal";
    // Both lengths grow only with accepted lines. A last line cut short is not counted in
    // journalBytes_, so prepare removes it.
    journalBytes_ = header.size();
    bytes_ = startedText().size();
    std::uint64_t lastHits = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::optional<PartLine> part = readPartLine(lines[i]);
        const std::uint64_t index = i - 2;
        // Line i must describe part i - 2 just as the plan cuts it, so the parts stand in order
        // without a gap. The length may stay the same, as after a part without hits, but not fall.
        if (!part || index >= plan_.count() || part->first != plan_.first(index) ||
            part->last != plan_.last(index) || part->bytes < bytes_) {
            state_ = State::Refused;
            why_ = inGermanQuotes(journalPath_) + ", Zeile " + std::to_string(i + 1) +
                   ": kein Teil dieser Suche" + unchanged;
            return;
        }
        journalBytes_ += lines[i].size() + 1;
        bytes_ = part->bytes;
        lastHits = part->hits;
        partsDone_ = index + 1;
    }
    if (!fileSize) {
        state_ = State::Refused;
        why_ = mismatch + ", das es ohne die Datei gibt" + unchanged;
        return;
    }
    // The file as far as the journal says it is done: the first line, and
    // the last part's last hit where it had one, in that part's range.
    const std::string started = startedText();
    const std::string head = bytesOf(path_, 0, started.size());
    if (partsDone_ == 0) {
        // Text after the first line is accepted here: a run may have written hits and stopped
        // before it journaled them.
        if (started.compare(0, head.size(), head) != 0) {
            state_ = State::Refused;
            why_ = mismatch + " (erste Zeile)" + unchanged;
        }
        bytes_ = 0; // written anew
        return;
    }
    bool matches = *fileSize >= bytes_ && head == started;
    if (matches && lastHits > 0) {
        const std::uint64_t back = std::min<std::uint64_t>(bytes_, 4096);
        const std::string tail = bytesOf(path_, bytes_ - back, back);
        // The search starts before the closing line break. In "…\n 120  Primfaktoren: …\n" it
        // finds the break before the blank, and n becomes 120. Where there is no earlier break,
        // npos + 1 wraps to 0, the start of the tail.
        const std::size_t lineStart = tail.rfind('\n', tail.size() - 2) + 1;
        std::uint64_t n = 0;
        const char* digits = tail.data() + lineStart + 1;
        const char* tailEnd = tail.data() + tail.size();
        const auto [end, failure] = std::from_chars(digits, tailEnd, n);
        const std::string_view after(end, static_cast<std::size_t>(tailEnd - end));
        matches = tail.back() == '\n' && tail[lineStart] == ' ' && failure == std::errc{} &&
                  after.starts_with("  Primfaktoren:") && n >= plan_.first(partsDone_ - 1) &&
                  n <= plan_.last(partsDone_ - 1);
    } else if (matches) {
        // A last part without hits offers no number to check, only that the journaled length ends
        // a line.
        matches = bytesOf(path_, bytes_ - 1, 1) == "\n";
    }
    if (!matches) {
        state_ = State::Refused;
        why_ = mismatch + " (" + std::to_string(partsDone_) + " Teile, " + std::to_string(bytes_) +
               " Bytes)" + unchanged;
        return;
    }
    const std::string finished = finishedText();
    // Anything else behind bytes_, such as an abort line, does not count as finished.
    if (partsDone_ == plan_.count() && *fileSize == bytes_ + finished.size() &&
        bytesOf(path_, bytes_, finished.size()) == finished) {
        state_ = State::Finished;
    }
}

void ResultFile::prepare(const SearchRequest& request) {
    const bool fresh = partsDone_ == 0;
    file_ = os::openToAppend(path_, true);
    // Drops what lies behind the last journaled part, such as hits not yet journaled or an abort
    // line. The search goes on from that part's end, so hits left there would appear twice.
    if (file_ < 0 || !os::truncateFile(file_, bytes_)) {
        fail();
        return;
    }
    if (fresh) {
        // The file's first line before the journal that says it is there.
        LineOutput out(file_, stop_);
        if (!write(out, startedText()) || !os::syncFile(file_)) {
            fail();
            return;
        }
        bytes_ = startedText().size();
    }
    if (journalBytes_ == 0) {
        // A new journal appears whole or not at all.
        const std::string made = journalPath_ + ".new";
        const int fd = os::openToAppend(made, true);
        if (fd < 0) {
            fail();
            return;
        }
        LineOutput out(fd, stop_);
        const bool written =
            os::truncateFile(fd, 0) && write(out, journalHeader(request)) && os::syncFile(fd);
        os::closeFile(fd);
        // The header is synced under the other name before the replacement, so the journal's own
        // name does not come to stand for a half-written header.
        if (!written || !os::replaceFile(made, journalPath_)) {
            fail();
            return;
        }
    }
    journal_ = os::openToAppend(journalPath_, false);
    // A journal just made still has journalBytes_ at 0; cutting it to that length would delete its
    // header.
    if (journal_ < 0 || (journalBytes_ > 0 && !os::truncateFile(journal_, journalBytes_)) ||
        !os::syncFile(file_) || !os::syncFile(journal_)) {
        fail();
    }
}

bool ResultFile::fail() {
    // The first error is kept, and EIO stands in where errno is 0, so error_ is not 0 after a
    // failure.
    if (error_ == 0) {
        error_ = errno != 0 ? errno : EIO;
    }
    state_ = State::Failed;
    return false;
}

bool ResultFile::write(LineOutput& out, std::string_view text) {
    if (out.write(text)) {
        return true;
    }
    // fail takes the reason from errno, so the output's own error is put there.
    errno = out.error();
    return false;
}

// The parts must follow each other from partsDone_ on; PartOutput::flush hands them over that way,
// and nothing here checks it. After a failure bytes_ may be ahead of the journal, but the state
// Failed stops further writes and a new run takes its lengths from the journal.
bool ResultFile::commit(std::span<const PartDone> parts) {
    if (state_ != State::Ready) {
        return false;
    }
    if (parts.empty()) {
        return true;
    }
    LineOutput file(file_, stop_);
    std::string journalLines;
    for (const PartDone& part : parts) {
        if (!write(file, part.lines)) {
            return fail();
        }
        // The length runs on through the batch: from 100, parts of 40 and 0 bytes are journaled
        // with 140 and 140.
        bytes_ += part.lines.size();
        journalLines += partLine(plan_.first(part.part), plan_.last(part.part), part.hits,
                                 part.checksum, bytes_);
    }
    LineOutput journal(journal_, stop_);
    // The hits are synced before the journal names them. The other way round, a crash could leave
    // a journal that counts bytes the file does not have. One sync of each file serves the whole
    // batch.
    if (!os::syncFile(file_) || !write(journal, journalLines) || !os::syncFile(journal_)) {
        return fail();
    }
    partsDone_ += parts.size();
    return true;
}

// The closing line is counted neither in bytes_ nor in the journal; read looks for it right behind
// the last part to recognise a finished search.
bool ResultFile::finish() {
    LineOutput out(file_, stop_);
    return state_ == State::Ready &&
           ((write(out, finishedText()) && os::syncFile(file_)) || fail());
}

// The abort line lies behind the journaled length, so the next run cuts it off and continues in
// its place.
bool ResultFile::abort(std::uint64_t next) {
    LineOutput out(file_, stop_);
    return state_ == State::Ready &&
           ((write(out, "\n" + abortedLine(next) + "\n") && os::syncFile(file_)) || fail());
}

} // namespace quandrelle
