// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_line.hpp"

#include "message_catalogue.hpp"
#include "operating_system.hpp"

#include <algorithm>

namespace quandrelle {

namespace {

// How long the speed must have been measured before the time left is shown:
// at the start, the helpers' first batches all arrive at once.
constexpr double kSecondsBeforeTimeLeft = 3;
// Back to the line's start, and erase to its end: a terminal that echoed
// "^C" after the line loses that too.
constexpr char kErase[] = "\r\033[K";
constexpr std::chrono::milliseconds kFirstShown{500};
// What a terminal that does not tell its width is assumed to have, as
// terminals have by default.
constexpr int kColumnsUnknown = 80;

// "1:02:03" or "2:03", rounded up to whole seconds.
std::string duration(double seconds) {
    const auto whole = static_cast<long long>(std::min(seconds, 3.6e8) + 0.999);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

} // namespace

ProgressLine::ProgressLine(std::FILE* terminal, std::uint64_t first, std::uint64_t last)
    : terminal_(terminal), resized_(terminal != nullptr ? &os::catchTerminalResizes() : nullptr),
      first_(first), count_(last >= first ? last - first + 1 : 0), started_(Clock::now()) {}

ProgressLine::~ProgressLine() {
    clear();
}

std::string ProgressLine::text(std::uint64_t done, std::uint64_t count, std::uint64_t measured,
                               double seconds, int columns) {
    // Per mille, written with the language's decimal mark.
    const auto permille = static_cast<long long>(
        1000 * static_cast<double>(done) / static_cast<double>(std::max<std::uint64_t>(count, 1)));
    char line[160];
    int length =
        std::snprintf(line, sizeof line, tr("%3lld,%lld %%"), permille / 10, permille % 10);
    if (seconds >= kSecondsBeforeTimeLeft && measured > 0) {
        const double perSecond = static_cast<double>(measured) / seconds;
        const double left = static_cast<double>(count - done) / perSecond;
        std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                      tr("  %.0f Mio. Zahlen/s  noch %s"), perSecond / 1e6, duration(left).c_str());
    }
    return fitted(line, columns);
}

std::string ProgressLine::fitted(std::string_view text, int columns) {
    std::size_t room = columns > 1 ? static_cast<std::size_t>(columns) - 1 : 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character's first byte is any but a UTF-8 continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) {
            if (room == 0) {
                return std::string(text.substr(0, i));
            }
            --room;
        }
    }
    return std::string(text);
}

void ProgressLine::update(std::uint64_t next) {
    if (terminal_ == nullptr) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!measuring_) {
        measuring_ = true;
        measuredFrom_ = now;
        measuredFirst_ = next;
    }
    const bool resized = resized_->exchange(false);
    // Nothing for a search that ends within half a second; then twice a
    // second, and at once after output has cleared the line or the
    // terminal's width changed.
    if (now - started_ >= kFirstShown && (!visible_ || resized || now - shown_ >= kFirstShown)) {
        shown_ = now;
        draw(next);
    }
}

void ProgressLine::draw(std::uint64_t next) {
    const double seconds = std::chrono::duration<double>(Clock::now() - measuredFrom_).count();
    // Asked at every drawing, twice a second at most, rather than only after
    // a SIGWINCH: Windows sends none, and a search in the background gets
    // none either, as it goes to the foreground's processes alone.
    const int columns = os::terminalColumns(fileno(terminal_));
    const std::string line = text(next - first_, count_, next - measuredFirst_, seconds,
                                  columns > 0 ? columns : kColumnsUnknown);
    std::fprintf(terminal_, "%s%s", kErase, line.c_str());
    std::fflush(terminal_);
    visible_ = true;
}

void ProgressLine::clear() {
    if (visible_) {
        eraseLine();
    }
}

void ProgressLine::eraseLine() {
    if (terminal_ == nullptr) {
        return;
    }
    std::fputs(kErase, terminal_);
    std::fflush(terminal_);
    visible_ = false;
}

} // namespace quandrelle
