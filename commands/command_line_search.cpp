// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line_search.hpp"

#include "commands/output_texts.hpp"

#include "arithmetic/search_condition.hpp"
#include "arithmetic/sieve_ahead.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace quandrelle {

namespace {

using Clock = std::chrono::steady_clock;

// The window's text with its CR LF line breaks as LF.
bool writeLines(std::FILE* out, std::string_view text) {
    // Drops each CR, so "\r\n n =" becomes "\n n =". An empty text writes 0 of 0 bytes and counts
    // as success.
    std::string lines;
    lines.reserve(text.size());
    for (const char c : text) {
        if (c != '\r') {
            lines += c;
        }
    }
    return std::fwrite(lines.data(), 1, lines.size(), out) == lines.size();
}

// "1:02:03" or "2:03", rounded up to whole seconds.
std::string duration(double seconds) {
    // The cap, 100,000 hours, comes before the cast, because converting a huge or infinite
    // estimate to an integer would be undefined. Adding 0.999 rounds up: 122.3 becomes 123, shown
    // as "2:03".
    const auto whole = static_cast<long long>(std::min(seconds, 3.6e8) + 0.999);
    char text[32];
    // 3723 seconds give 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, hence "1:02:03".
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

// One line on a terminal, overwritten in place: done, speed, time left.
class Progress {
public:
    // Both ends count: 2 to 101 are 100 numbers. `shown_` copies `started_`, so `started_` must
    // stay declared before it.
    Progress(std::FILE* stream, const SearchRequest& request)
        : stream_(stream), first_(request.from), count_(request.to - request.from + 1),
          started_(Clock::now()), shown_(started_) {}
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    Progress(Progress&&) = delete;
    Progress& operator=(Progress&&) = delete;
    ~Progress() {
        // A width of 0 means no line was ever shown, so there is nothing to blank out.
        if (stream_ != nullptr && width_ > 0) {
            std::fprintf(stream_, "\r%*s\r", width_, "");
            std::fflush(stream_);
        }
    }

    void show(std::uint64_t next) {
        const Clock::time_point now = Clock::now();
        // Since `shown_` begins at the start time, the first line waits half a second too, which
        // also keeps `seconds` well above 0 for the division below.
        if (stream_ == nullptr || now - shown_ < std::chrono::milliseconds(500)) {
            return;
        }
        shown_ = now;
        const auto done = static_cast<double>(next - first_);
        const double seconds = std::chrono::duration<double>(now - started_).count();
        const double perSecond = done / seconds;
        const double left = (static_cast<double>(count_) - done) / perSecond;
        // Per mille, written with the decimal comma.
        const auto permille = static_cast<long long>(1000 * done / static_cast<double>(count_));
        char line[160];
        // 12,345 of 100,000 numbers are 123 per mille after truncation, printed as 12 and 3 around
        // the comma.
        const int width =
            std::snprintf(line, sizeof line, "%3lld,%lld %%  %.0f Mio. Zahlen/s  noch %s",
                          permille / 10, permille % 10, perSecond / 1e6, duration(left).c_str());
        // Blanks cover what a longer earlier line left behind: after a width of 50, a line of 46
        // gets 4 of them.
        std::fprintf(stream_, "\r%s%*s", line, std::max(width_ - width, 0), "");
        std::fflush(stream_);
        width_ = std::max(width_, width);
    }

private:
    std::FILE* stream_;
    std::uint64_t first_;
    std::uint64_t count_;
    Clock::time_point started_;
    Clock::time_point shown_;
    // The widest line so far; it never shrinks, so the destructor blanks the full width.
    int width_ = 0;
};

} // namespace

int reportToStream(std::uint64_t n, std::FILE* out) {
    const bool written = writeLines(out, reportText(n).lines);
    // The flush brings out write errors that buffering would otherwise hide until after the
    // return.
    return written && std::fflush(out) == 0 ? 0 : 1;
}

int searchToStream(const SearchRequest& request, std::FILE* out, std::FILE* progress,
                   const std::atomic<bool>& interrupted, unsigned helpers) {
    // The heading waits in `text` with the first hits, so a short search may write everything in
    // one piece at the end.
    std::string text = "\r\n" + std::string(kSearchStarted) + "\r\n";
    const SearchCondition condition(request.k1, request.k2);
    SieveAhead blocks(request.from, request.to, helpers, condition);
    Progress shown(progress, request);
    bool written = true;
    Clock::time_point flushed = Clock::now();
    std::uint64_t next = request.from;
    int status = 0;
    while (next <= request.to) {
        // Looked at only between blocks, so at an abort the hits of all earlier blocks are written
        // or in `text`, and `next` is the first untested number. Relaxed order is enough, as the
        // flag guards no other data.
        if (interrupted.load(std::memory_order_relaxed)) {
            status = 130;
            break;
        }
        const SieveAhead::Block block = blocks.next(condition);
        // `hits` and `largePrimes` run in parallel: one index, one hit.
        for (std::size_t i = 0; i < block.hits.size(); ++i) {
            appendHitLine(text, block.hits[i], block.largePrimes[i]);
        }
        next = block.end;
        // Lines reach the reader at least twice a second, and in pieces
        // of some size when there are many.
        const Clock::time_point now = Clock::now();
        if (text.size() >= 1U << 16U ||
            (!text.empty() && now - flushed > std::chrono::milliseconds(500))) {
            // `written` stands last so that a later piece is still attempted after a failure,
            // while a false value stays false.
            written = writeLines(out, text) && std::fflush(out) == 0 && written;
            text.clear();
            flushed = now;
        }
        shown.show(next);
    }
    // Any hits still waiting in `text` go out ahead of this last line.
    text += "\r\n" + (status == 0 ? std::string(kSearchFinished) : abortedLine(next)) + "\r\n";
    written = writeLines(out, text) && std::fflush(out) == 0 && written;
    // A failed output outranks an abort: the result is 1 even where `status` is 130.
    return written ? status : 1;
}

} // namespace quandrelle
