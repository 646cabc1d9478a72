// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal.hpp"

#include "search_lines.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <numeric>

namespace quandrelle {

namespace {

constexpr char kFirstLine[] = "quandrelle journal ";

// The lines of `text` that end in LF.
std::vector<std::string_view> wholeLines(std::string_view text) {
    // What follows the last LF is dropped: "a\nb\nc" gives "a" and "b". The views point into the
    // caller's text and hold no copy.
    std::vector<std::string_view> lines;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

// readJournal rebuilds the first two lines with this function and compares them, so changed
// wording here makes it refuse journals already written.
std::string journalHeader(const SearchRequest& search, int version) {
    // The text format's search line is 1.3's: its files go on as they are.
    return kFirstLine + std::to_string(version) + "\nsearch " +
           coefficientText(search.k1, search.k1Span) + " " +
           coefficientText(search.k2, search.k2Span) + " from " + std::to_string(search.from) +
           " to " + std::to_string(search.to) +
           (search.format != SearchFormat::Text
                ? " format " + std::string(formatName(search.format))
                : std::string()) +
           (search.count ? " count" : "") + "\n";
}

std::string journalPartLine(const JournalPart& part, int version) {
    // Room for the longest fixed fields: four numbers of up to 20 digits, two of 16 hexadecimal
    // digits, "part " and five blanks make 122 characters. The counts have no such bound and are
    // appended outside this buffer.
    char line[160];
    // Each count "k1 TAB k2 TAB hits LF" as " k1,k2,hits".
    std::string counts = part.counts;
    std::ranges::replace(counts, '\t', ',');
    std::ranges::replace(counts, '\n', ' ');
    // "3\t-1\t5\n4\t0\t2\n" has become "3,-1,5 4,0,2 " by now; its last blank moves to the front,
    // to part the counts from the length before them.
    if (!counts.empty()) {
        counts.pop_back();
        counts.insert(0, " ");
    }
    if (version >= 2) {
        std::snprintf(line, sizeof line,
                      "part %" PRIu64 " %" PRIu64 " %" PRIu64 " %016" PRIx64 " %016" PRIx64
                      " %" PRIu64,
                      part.first, part.last, part.hits, part.checksum, part.hash, part.bytes);
    } else {
        std::snprintf(line, sizeof line,
                      "part %" PRIu64 " %" PRIu64 " %" PRIu64 " %016" PRIx64 " %" PRIu64,
                      part.first, part.last, part.hits, part.checksum, part.bytes);
    }
    return line + counts + "\n";
}

// A journal with fewer parts than the plan still matches, as an unfinished search leaves one; a
// part beyond the plan's end counts as the first that does not.
std::size_t firstPartNotIn(const Journal& journal, const PartPlan& plan) {
    const std::vector<JournalPart>& parts = journal.parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i >= plan.count() || parts[i].first != plan.first(i) || parts[i].last != plan.last(i)) {
            return i;
        }
    }
    return parts.size();
}

std::uint64_t hitsOf(const Journal& journal) {
    return std::accumulate(
        journal.parts.begin(), journal.parts.end(), std::uint64_t{0},
        [](std::uint64_t sum, const JournalPart& part) { return sum + part.hits; });
}

HitTally tallyOf(const Journal& journal) {
    HitTally tally;
    for (const JournalPart& part : journal.parts) {
        // Counts from readJournal have already passed this same parser there; a part without
        // counts adds nothing.
        tally.add(part.counts);
    }
    return tally;
}

std::optional<Journal> readJournal(std::string_view text, bool& searchLineOnly) {
    searchLineOnly = false;
    const std::vector<std::string_view> lines = wholeLines(text);
    Journal journal;
    const auto known = [&lines](int version) {
        return lines[0] == std::string(kFirstLine) + std::to_string(version);
    };
    // The check for no lines comes first, since `known` reads lines[0].
    if (lines.empty() || !(known(1) || known(2) || known(Journal::kVersion))) {
        return std::nullopt;
    }
    // One character is enough because each version accepted above has a single digit.
    journal.version = lines[0].back() - '0';
    searchLineOnly = true;
    if (lines.size() < 2) {
        return std::nullopt;
    }
    journal.searchLine = std::string(lines[1]);
    SearchRequest& search = journal.search;
    // "search K1 K2 from A to L", K1 and K2 a number or a range.
    const std::size_t k1At = std::string_view("search ").size();
    // In "search 0 5 from 1 to 9" k1 starts at 7, k1End is 8, k2At 9, k2End 10 and fromAt 11.
    // Where a blank is missing, k2End is npos and the sums below wrap to 0; the condition tests
    // k2End before it uses them.
    const std::size_t k1End = journal.searchLine.find(' ', k1At);
    const std::size_t k2End =
        k1End == std::string::npos ? k1End : journal.searchLine.find(' ', k1End + 1);
    const std::size_t k2At = k1End + 1;
    const std::size_t fromAt = k2End + 1;
    unsigned long long from = 0;
    unsigned long long to = 0;
    int numbers = 0;
    if (!journal.searchLine.starts_with("search ") || k2End == std::string::npos ||
        !readCoefficient(std::string_view(journal.searchLine).substr(k1At, k2At - 1 - k1At),
                         search.k1, search.k1Span) ||
        !readCoefficient(std::string_view(journal.searchLine).substr(k2At, fromAt - 1 - k2At),
                         search.k2, search.k2Span) ||
        std::sscanf(journal.searchLine.c_str() + fromAt, "from %llu to %llu%n", &from, &to,
                    &numbers) != 2) {
        return std::nullopt;
    }
    search.from = from;
    search.to = to;
    // sscanf counted from `fromAt`, so this turns its count into a place in the whole line: 11 +
    // 11 = 22 in the example, the line's end.
    numbers += static_cast<int>(fromAt);
    std::string_view rest =
        std::string_view(journal.searchLine).substr(static_cast<std::size_t>(numbers));
    constexpr std::string_view kFormat = " format ";
    if (rest.starts_with(kFormat)) {
        rest.remove_prefix(kFormat.size());
        // Without a further blank, find gives npos, and the minimum makes the name reach to the
        // end of the line.
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::optional<SearchFormat> format = formatNamed(rest.substr(0, end));
        if (!format) {
            return std::nullopt;
        }
        search.format = *format;
        rest.remove_prefix(end);
    }
    // Any other remainder leaves `count` false and is caught by the comparison that follows.
    search.count = rest == " count";
    // Exactly as written, so that nothing else passes for it.
    if (journalHeader(search, journal.version) !=
        std::string(lines[0]) + "\n" + journal.searchLine + "\n") {
        return std::nullopt;
    }
    searchLineOnly = false;
    journal.bytes = lines[0].size() + lines[1].size() + 2;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string line(lines[i]);
        // Version 1 lines fill five of these; value[4], the hash, then stays 0.
        unsigned long long value[6] = {};
        const int fields = journal.version >= 2 ? 6 : 5;
        int end = 0;
        const int read =
            journal.version >= 2
                ? std::sscanf(line.c_str(), "part %llu %llu %llu %llx %llx %llu%n", &value[0],
                              &value[1], &value[2], &value[3], &value[4], &value[5], &end)
                : std::sscanf(line.c_str(), "part %llu %llu %llu %llx %llu%n", &value[0], &value[1],
                              &value[2], &value[3], &value[5], &end);
        JournalPart part{value[0], value[1], value[2], value[3], value[4], value[5]};
        // The counts of a count with ranges, as lines, which must add up.
        if (read == fields && search.count && search.ranges() &&
            static_cast<std::size_t>(end) < line.size()) {
            // Undoes journalPartLine: the blank before the counts is skipped and one is put back
            // at the end, so that the last count gets its LF too. For a search without such
            // counts, trailing text is not taken up, and the comparison below refuses the line.
            part.counts = line.substr(static_cast<std::size_t>(end) + 1) + " ";
            std::ranges::replace(part.counts, ',', '\t');
            std::ranges::replace(part.counts, ' ', '\n');
        }
        HitTally tally;
        // Writing the part again and comparing it catches what sscanf lets through, such as extra
        // blanks or capital hexadecimal digits.
        if (read != fields || journalPartLine(part, journal.version) != line + "\n" ||
            !tally.add(part.counts) ||
            (search.count && search.ranges() && tally.total() != part.hits)) {
            // Index 2 is the third line, hence the 1 added. The journal is still returned, with
            // the parts before this line.
            journal.badLine = i + 1;
            break;
        }
        journal.parts.push_back(part);
        // The LF counts too, so `bytes` is where the last accepted line ends in the text.
        journal.bytes += line.size() + 1;
    }
    return journal;
}

} // namespace quandrelle
