// SPDX-License-Identifier: GPL-3.0-or-later
#include "result_file.hpp"

#include "message_catalogue.hpp"
#include "operating_system.hpp"
#include "search_lines.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

namespace quandrelle {

namespace {

constexpr std::chrono::seconds kCommitEvery{1};
constexpr std::size_t kReadSize = std::size_t{1} << 20U;

} // namespace

bool bytesAt(int fd, std::uint64_t offset, std::size_t count, std::string& bytes) {
    bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const long read = os::readAt(fd, offset + got, bytes.data() + got, count - got);
        if (read < 0) {
            return false;
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return true;
}

bool readWholeFile(const std::string& path, std::string& text) {
    const int fd = os::openToRead(path);
    if (fd < 0) {
        return false;
    }
    text.clear();
    std::string piece;
    bool good = true;
    while ((good = bytesAt(fd, text.size(), kReadSize, piece)) && !piece.empty()) {
        text += piece;
    }
    const int error = errno;
    os::closeFile(fd);
    errno = error;
    return good;
}

int journalVersionOf(const std::string& path) {
    std::string text;
    bool searchLineOnly = false;
    const std::optional<Journal> journal =
        readWholeFile(path + ".journal", text) ? readJournal(text, searchLineOnly) : std::nullopt;
    return journal ? journal->version : Journal::kVersion;
}

namespace {

// Whether the part's bytes, from `from` to its end, are what the journal
// says of them; false with errno set where they could not be read.
bool partBytesRight(int fd, const Journal& journal, const JournalPart& part, std::uint64_t from,
                    std::uint64_t size, std::string& bytes, bool& right) {
    if (part.bytes < from || part.bytes > size) {
        right = false;
        return true;
    }
    ByteHash hash;
    std::uint64_t lines = 0;
    char lastByte = '\n';
    for (std::uint64_t at = from; at < part.bytes; at += bytes.size()) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadSize, part.bytes - at));
        if (!bytesAt(fd, at, count, bytes)) {
            return false;
        }
        if (bytes.size() != count) {
            errno = EIO; // the file shrank while it was read
            return false;
        }
        hash.add(bytes);
        lines += static_cast<std::uint64_t>(std::ranges::count(bytes, '\n'));
        lastByte = bytes.back();
    }
    // A count holds no line of a hit: the number comes at the end.
    right = lines == (journal.search.count ? 0 : part.hits) && lastByte == '\n' &&
            (journal.version < 2 || hash.value() == part.hash);
    return true;
}

} // namespace

bool checkPartBytes(int fd, const Journal& journal,
                    const std::function<void(std::size_t part)>& damaged, unsigned threads) {
    std::uint64_t size = 0;
    if (!os::sizeOfFile(fd, size)) {
        return false;
    }
    // The parts are read on several threads at once: a dense search's file
    // is read back faster than one thread hashes it.
    const std::vector<JournalPart>& parts = journal.parts;
    std::vector<char> right(parts.size(), 1);
    std::atomic<std::size_t> next{0};
    std::atomic<int> error{0};
    const auto check = [&] {
        std::string bytes;
        for (std::size_t i; error.load() == 0 && (i = next++) < parts.size();) {
            bool good = true;
            const std::uint64_t from =
                i == 0 ? startedText(journal.search).size() : parts[i - 1].bytes;
            if (!partBytesRight(fd, journal, parts[i], from, size, bytes, good)) {
                int none = 0;
                error.compare_exchange_strong(none, errno != 0 ? errno : EIO);
            }
            right[i] = good ? 1 : 0;
        }
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t count =
            std::min<std::size_t>(std::max(threads, 1U), std::max<std::size_t>(parts.size(), 1));
        for (std::size_t i = 1; i < count; ++i) {
            helpers.emplace_back(check);
        }
        check();
    }
    if (error.load() != 0) {
        errno = error.load();
        return false;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (right[i] == 0) {
            damaged(i);
        }
    }
    return true;
}

ResultFile::ResultFile(std::string path, const SearchRequest& request, const PartPlan& plan,
                       const std::atomic<int>& stop, unsigned threads)
    : path_(std::move(path)), journalPath_(path_ + ".journal"), request_(request), plan_(plan),
      stop_(stop) {
    read(request, threads);
    if (state_ == State::Ready) {
        prepare(request);
    }
    if (state_ != State::Ready && created_) {
        // Nothing of a run that does nothing stays behind.
        os::removeFile(path_);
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

void ResultFile::refuse(std::string why) {
    state_ = State::Refused;
    why_ = std::move(why);
}

bool ResultFile::fail(const std::string& path, const char* doing) {
    const int error = errno != 0 ? errno : EIO;
    if (state_ != State::Failed) {
        state_ = State::Failed;
        why_ = tr("kann „%s“ nicht %s: %s", path, doing, os::errorText(error));
    }
    return false;
}

void ResultFile::read(const SearchRequest& request, unsigned threads) {
    // The lock first: what another run is writing is not read.
    file_ = os::openToReadAndAppend(path_, created_);
    if (file_ < 0) {
        fail(path_, tr("schreiben"));
        return;
    }
    if (!os::lockFile(file_, true)) {
        if (errno == EWOULDBLOCK) {
            refuse(
                tr("„%s“ wird gerade von einem anderen Lauf geschrieben; nichts geändert", path_));
        } else {
            fail(path_, tr("sperren"));
        }
        return;
    }
    std::uint64_t fileSize = 0;
    if (!os::sizeOfFile(file_, fileSize)) {
        fail(path_, tr("lesen"));
        return;
    }
    const std::string started = startedText(request);
    std::string text;
    if (!readWholeFile(journalPath_, text)) {
        if (errno != ENOENT) {
            fail(journalPath_, tr("lesen"));
            return;
        }
        // A file of the first line alone, or part of it, is where a run
        // stopped before it had made its journal; so are zeros in its place,
        // which a crash leaves where a file system made the file's length
        // durable before its bytes.
        std::string head;
        const auto fromACrash = [&started](const std::string& bytes) {
            return bytes.size() <= started.size() &&
                   std::ranges::equal(bytes, started.substr(0, bytes.size()),
                                      [](char got, char line) { return got == line || got == 0; });
        };
        if (!bytesAt(file_, 0, started.size() + 1, head)) {
            fail(path_, tr("lesen"));
        } else if (!fromACrash(head)) {
            refuse(tr("„%s“ gibt es schon, aber kein Journal „%s“ dazu: die Datei einer "
                      "anderen Suche?; nichts geändert",
                      path_, journalPath_));
        }
        return; // a new search
    }
    bool searchLineOnly = false;
    const std::optional<Journal> journal = readJournal(text, searchLineOnly);
    if (!journal && !searchLineOnly) {
        refuse(tr("„%s“ ist kein Journal einer Suche; nichts geändert", journalPath_));
        return;
    }
    if (!journal || journal->search != request) {
        refuse(journal ? tr("„%s“ gehört zu einer anderen Suche („%s“); nichts geändert",
                            journalPath_, journal->searchLine)
                       : tr("„%s“ gehört zu einer anderen Suche; nichts geändert", journalPath_));
        return;
    }
    version_ = journal->version;
    const std::vector<JournalPart>& parts = journal->parts;
    // A line that is no part line ends the parts read: it comes right after them.
    if (const std::size_t bad = firstPartNotIn(*journal, plan_);
        bad < parts.size() || journal->badLine != 0) {
        refuse(tr("„%s“, Zeile %s: kein Teil dieser Suche; nichts geändert", journalPath_,
                  std::to_string(bad + 3)));
        return;
    }
    partsDone_ = parts.size();
    journalBytes_ = journal->bytes;
    hits_ = hitsOf(*journal);
    tally_ = tallyOf(*journal);
    if (created_) {
        refuse(tr("„%s“ passt nicht zu seinem Journal, das es ohne die Datei gibt; nichts geändert",
                  path_));
        return;
    }
    std::string head;
    if (!bytesAt(file_, 0, started.size(), head)) {
        fail(path_, tr("lesen"));
        return;
    }
    if (head != started) {
        if (partsDone_ == 0 && started.starts_with(head)) {
            return; // a crash cut the first line short: it is written anew
        }
        refuse(tr("„%s“ passt nicht zu seinem Journal (erste Zeile); nichts geändert", path_));
        return;
    }
    std::uint64_t firstDamaged = parts.size();
    if (!checkPartBytes(
            file_, *journal,
            [&](std::size_t part) { firstDamaged = std::min<std::uint64_t>(firstDamaged, part); },
            threads)) {
        fail(path_, tr("lesen"));
        return;
    }
    if (firstDamaged < parts.size()) {
        const JournalPart& part = parts[firstDamaged];
        refuse(tr("„%s“ passt nicht zu seinem Journal: Teil %s (%s bis %s) ist nicht, was das "
                  "Journal von ihm sagt; nichts geändert",
                  path_, std::to_string(firstDamaged + 1), std::to_string(part.first),
                  std::to_string(part.last)));
        return;
    }
    bytes_ = parts.empty() ? started.size() : parts.back().bytes;
    if (partsDone_ < plan_.count()) {
        return; // what follows the last part is cut off
    }
    const std::string finished = finishedText(request, hits_, tally_.lines());
    std::string rest;
    if (!bytesAt(file_, bytes_, finished.size() + 1, rest)) {
        fail(path_, tr("lesen"));
        return;
    }
    if (rest == finished) {
        state_ = State::Finished;
    } else if (rest.starts_with(finished)) {
        refuse(tr("„%s“ hat nach dem Ende der Suche noch %s Bytes; nichts geändert", path_,
                  std::to_string(fileSize - bytes_ - finished.size())));
    }
}

void ResultFile::prepare(const SearchRequest& request) {
    // Where no part is done, FILE is written anew from its first line.
    if (!os::truncateFile(file_, bytes_)) {
        fail(path_, tr("schreiben"));
        return;
    }
    if (bytes_ == 0) {
        // The file's first line before the journal that says it is there.
        if (!append(file_, path_, startedText(request)) || !os::syncFile(file_)) {
            fail(path_, tr("schreiben"));
            return;
        }
        bytes_ = startedText(request).size();
    }
    if (journalBytes_ == 0) {
        // A new journal appears whole or not at all.
        const std::string made = journalPath_ + ".new";
        const int fd = os::openToAppend(made, true);
        if (fd < 0) {
            fail(made, tr("schreiben"));
            return;
        }
        const bool written = os::truncateFile(fd, 0) &&
                             append(fd, made, journalHeader(request, version_)) && os::syncFile(fd);
        os::closeFile(fd);
        if (!written || !os::replaceFile(made, journalPath_)) {
            fail(journalPath_, tr("schreiben"));
            return;
        }
        journalBytes_ = journalHeader(request, version_).size();
    }
    journal_ = os::openToAppend(journalPath_, false);
    if (journal_ < 0 || !os::truncateFile(journal_, journalBytes_) || !os::syncFile(journal_)) {
        fail(journalPath_, tr("schreiben"));
        return;
    }
    if (!os::syncFile(file_)) {
        fail(path_, tr("schreiben"));
        return;
    }
    written_ = bytes_;
    ended_ = bytes_;
}

bool ResultFile::append(int fd, const std::string& path, std::string_view text) {
    LineOutput out(fd, stop_);
    if (out.write(text)) {
        return true;
    }
    errno = out.error() != 0 ? out.error() : EINTR;
    return fail(path, tr("schreiben"));
}

bool ResultFile::write(std::uint64_t /*part*/, std::string_view lines) {
    if (state_ != State::Ready) {
        return false;
    }
    if (request_.count) {
        // A part's counts go to the journal; FILE gets their sums at the end.
        partCounts_ += lines;
        return true;
    }
    if (lines.empty()) {
        return true;
    }
    hash_.add(lines);
    written_ += lines.size();
    return append(file_, path_, lines);
}

bool ResultFile::endPart(const Piece& last) {
    if (state_ != State::Ready) {
        return false;
    }
    pending_ += journalPartLine({plan_.first(last.part), plan_.last(last.part), last.hits,
                                 last.checksum, hash_.value(), written_, partCounts_},
                                version_);
    ++pendingParts_;
    pendingHits_ += last.hits;
    tally_.add(partCounts_);
    partCounts_.clear();
    ended_ = written_;
    hash_ = ByteHash();
    return true;
}

bool ResultFile::keep(bool now) {
    if (state_ != State::Ready) {
        return false;
    }
    // The first part at once, so that a run that is stopped soon after has
    // still saved something; then at most once a second.
    const auto time = std::chrono::steady_clock::now();
    if (pendingParts_ == 0 || (!now && committedOnce_ && time - committed_ < kCommitEvery)) {
        return true;
    }
    committedOnce_ = true;
    committed_ = time;
    return commit();
}

bool ResultFile::commit() {
    if (pendingParts_ == 0) {
        return true;
    }
    // The lines durable before the journal says they are there.
    if (!os::syncFile(file_)) {
        return fail(path_, tr("schreiben"));
    }
    if (!append(journal_, journalPath_, pending_)) {
        return false;
    }
    if (!os::syncFile(journal_)) {
        return fail(journalPath_, tr("schreiben"));
    }
    journalBytes_ += pending_.size();
    partsDone_ += pendingParts_;
    hits_ += pendingHits_;
    pending_.clear();
    pendingParts_ = 0;
    pendingHits_ = 0;
    bytes_ = ended_;
    return true;
}

bool ResultFile::finish(bool complete, std::uint64_t /*next*/) {
    if (state_ != State::Ready || !commit()) {
        return false;
    }
    std::string last = finishedText(request_, hits_, tally_.lines());
    if (!complete) {
        // The lines of parts that are not done go; the next run sieves them
        // again from where the journal ends.
        if (!os::truncateFile(file_, bytes_)) {
            return fail(path_, tr("schreiben"));
        }
        last = abortedText(request_, doneBefore());
    }
    if (!append(file_, path_, last)) {
        return false;
    }
    if (!os::syncFile(file_)) {
        return fail(path_, tr("schreiben"));
    }
    return true;
}

} // namespace quandrelle
