// SPDX-License-Identifier: GPL-3.0-or-later
// The journal as text: what is written is read back field for field, in
// both versions; a crash's torn last line is left out; a line that is not
// exactly as the program writes it ends the parts, and a header that is not
// is no journal.
#include "command_line/journal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quandrelle {
namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

// The expected search lines in the tests below spell these values out, so both must change
// together. The negative number covers the sign, the upper end a value beyond 32 bits.
const SearchRequest kSearch{2, -7, 1'000'000, 10'000'000'000'000'000};

// Seeding with the version makes the same parts on each run, so a failure can be repeated. The
// random first and last are unrelated, and first may be the larger: reading back is expected to
// work without the two being in order.
std::vector<JournalPart> madeUp(int version) {
    std::mt19937_64 random(static_cast<std::uint64_t>(version));
    // Fields stand in the order first, last, hits, checksum, hash, bytes. These two fixed parts
    // cover the extremes: zeros, and the largest value in decimal (20 digits) as well as in
    // hexadecimal (16 digits).
    std::vector<JournalPart> parts = {
        {1'000'000, 1'262'143, 0, 0, 0, 17},
        {kLargest - 5, kLargest, kLargest, kLargest, kLargest, kLargest}};
    for (int i = 0; i < 20; ++i) {
        parts.push_back({random(), random(), random() % 100'000, random(), random(), random()});
    }
    for (JournalPart& part : parts) {
        // A version 1 line has no field for the hash, so it cannot come back; the expected part
        // must hold the zero that the reader leaves there.
        if (version < 2) {
            part.hash = 0;
        }
    }
    return parts;
}

std::string journalOf(const SearchRequest& search, const std::vector<JournalPart>& parts,
                      int version) {
    std::string text = journalHeader(search, version);
    for (const JournalPart& part : parts) {
        text += journalPartLine(part, version);
    }
    return text;
}

void expectSame(const std::vector<JournalPart>& read, const std::vector<JournalPart>& parts) {
    // Guards the indexing below. A failed ASSERT returns from this helper only, and the calling
    // test goes on. The counts of a part are not compared here; the test on ranges does that
    // itself.
    ASSERT_EQ(read.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        EXPECT_EQ(read[i].first, parts[i].first);
        EXPECT_EQ(read[i].last, parts[i].last);
        EXPECT_EQ(read[i].hits, parts[i].hits);
        EXPECT_EQ(read[i].checksum, parts[i].checksum);
        EXPECT_EQ(read[i].hash, parts[i].hash);
        EXPECT_EQ(read[i].bytes, parts[i].bytes);
    }
}

TEST(Journal, LinesWrittenAreReadBack) {
    // Fixed texts are needed beside the round trip, which would still pass if writer and reader
    // changed in the same way.
    EXPECT_EQ(journalHeader(kSearch, 2),
              "quandrelle journal 2\nsearch 2 -7 from 1000000 to 10000000000000000\n");
    EXPECT_EQ(journalPartLine({1, 2, 3, 0xab, 0xcd, 4}, 2),
              "part 1 2 3 00000000000000ab 00000000000000cd 4\n");
    // The same part in version 1: the hash 0xcd is dropped, while the checksum stays padded to 16
    // digits.
    EXPECT_EQ(journalPartLine({1, 2, 3, 0xab, 0xcd, 4}, 1), "part 1 2 3 00000000000000ab 4\n");
    for (const int version : {1, 2, 3}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::vector<JournalPart> parts = madeUp(version);
        const std::string text = journalOf(kSearch, parts, version);
        // Starts as the opposite of what is expected, so that the check below shows readJournal
        // set it.
        bool searchLineOnly = true;
        const std::optional<Journal> journal = readJournal(text, searchLineOnly);
        ASSERT_TRUE(journal);
        EXPECT_FALSE(searchLineOnly);
        EXPECT_EQ(journal->version, version);
        EXPECT_EQ(journal->search.k1, kSearch.k1);
        EXPECT_EQ(journal->search.k2, kSearch.k2);
        EXPECT_EQ(journal->search.from, kSearch.from);
        EXPECT_EQ(journal->search.to, kSearch.to);
        EXPECT_EQ(journal->searchLine, "search 2 -7 from 1000000 to 10000000000000000");
        EXPECT_EQ(journal->bytes, text.size());
        EXPECT_EQ(journal->badLine, 0U);
        expectSame(journal->parts, parts);
    }
}

// A search with ranges names them; a count with ranges keeps the hits of
// each pair of a part in its line, which must add up to the part's hits.
TEST(Journal, RangesAndTheirCounts) {
    constexpr auto kEvery = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The last two numbers say how far each range reaches beyond its start: -100 with 200 is
    // written -100..100, 3 with 2 is 3..5, and a zero leaves the single number. Starting at 0 and
    // reaching kEvery further is written as *.
    const SearchRequest searches[] = {
        {1, -100, 2, 1000, SearchFormat::Tsv, false, 0, 200},
        {0, 0, 2, 1000, SearchFormat::Text, true, kEvery, 0},
        {3, -5, 1, 10, SearchFormat::Numbers, false, 2, 0},
    };
    const char* const lines[] = {"search 1 -100..100 from 2 to 1000 format tsv",
                                 "search * 0 from 2 to 1000 count",
                                 "search 3..5 -5 from 1 to 10 format numbers"};
    for (std::size_t i = 0; i < std::size(searches); ++i) {
        const std::string header = journalHeader(searches[i], 2);
        EXPECT_EQ(header, "quandrelle journal 2\n" + std::string(lines[i]) + "\n");
        bool searchLineOnly = true;
        const std::optional<Journal> journal = readJournal(header, searchLineOnly);
        ASSERT_TRUE(journal) << lines[i];
        EXPECT_EQ(journal->search, searches[i]);
    }
    const SearchRequest count{1, -2, 2, 1000, SearchFormat::Text, true, 1, 4};
    // The counts are lines of tab-separated fields, but must fit on one journal line: tabs become
    // commas and line ends become blanks, without one at the end. Here 3 + 4 gives the 7 hits.
    const JournalPart part{2, 1000, 7, 0xab, 0xcd, 30, "1\t-2\t3\n2\t0\t4\n"};
    const std::string line = journalPartLine(part, 2);
    EXPECT_EQ(line, "part 2 1000 7 00000000000000ab 00000000000000cd 30 1,-2,3 2,0,4\n");
    bool searchLineOnly = true;
    std::optional<Journal> journal = readJournal(journalHeader(count, 2) + line, searchLineOnly);
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->parts.size(), 1U);
    EXPECT_EQ(journal->parts[0].counts, part.counts);
    EXPECT_EQ(tallyOf(*journal).lines(), part.counts);
    // Counts that do not add up to the hits, or that no count has, end the parts.
    for (const std::string wrong :
         {"part 2 1000 8 00000000000000ab 00000000000000cd 30 1,-2,3 2,0,4\n",
          "part 2 1000 7 00000000000000ab 00000000000000cd 30 1,-2,3  2,0,4\n",
          "part 2 1000 7 00000000000000ab 00000000000000cd 30 1,-2,3,2,0,4\n"}) {
        journal = readJournal(journalHeader(count, 2) + wrong, searchLineOnly);
        ASSERT_TRUE(journal);
        EXPECT_EQ(journal->badLine, 3U) << wrong;
    }
    SearchRequest texts = count;
    // Without counting, the same line has fields too many and must be refused, although its counts
    // add up.
    texts.count = false;
    journal = readJournal(journalHeader(texts, 2) + line, searchLineOnly);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->badLine, 3U);
}

// Cut anywhere, as a crash may leave it: the whole lines count, the last
// one cut short does not; without both header lines it is no journal.
TEST(Journal, EveryPrefixHoldsItsWholeLines) {
    for (const int version : {1, 2, 3}) {
        SCOPED_TRACE("version " + std::to_string(version));
        std::vector<JournalPart> parts = madeUp(version);
        // Two fixed parts and one random one are enough, and keep the text short, since it is read
        // again for each of its prefixes.
        parts.resize(3);
        const std::string text = journalOf(kSearch, parts, version);
        std::vector<std::size_t> lineEnds;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\n') {
                // The offset just past the LF: a line is whole only once its LF is there. The
                // first line is 21 bytes long, so a prefix of 20 bytes has no whole line and one
                // of 21 has one.
                lineEnds.push_back(at + 1);
            }
        }
        ASSERT_EQ(lineEnds.size(), 5U);
        for (std::size_t size = 0; size <= text.size(); ++size) {
            SCOPED_TRACE(std::to_string(size) + " bytes");
            std::size_t whole = 0;
            while (whole < lineEnds.size() && lineEnds[whole] <= size) {
                ++whole;
            }
            bool searchLineOnly = false;
            const std::optional<Journal> journal =
                readJournal(std::string_view(text).substr(0, size), searchLineOnly);
            if (whole < 2) {
                EXPECT_FALSE(journal);
                // With one whole line the first line is good and only the search line is missing
                // or torn; with none, the first line itself is at fault.
                EXPECT_EQ(searchLineOnly, whole == 1);
                continue;
            }
            ASSERT_TRUE(journal);
            EXPECT_EQ(journal->bytes, lineEnds[whole - 1]);
            // A torn last line is not a bad line; it shows only in bytes, which ends before it.
            EXPECT_EQ(journal->badLine, 0U);
            expectSame(journal->parts,
                       std::vector<JournalPart>(
                           parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(whole - 2)));
        }
    }
}

// A case's name for the trace, and its text without the final LF, except in firstLines below,
// where the text is a whole header.
struct Line {
    const char* what;
    std::string line;
};

// A part line as the program would not write it ends the parts before it,
// however a reader of sscanf might take it.
TEST(Journal, OnlyLinesAsWrittenCount) {
    const std::string good2 = "part 1 2 3 00000000000000ab 00000000000000cd 4";
    const std::string good1 = "part 1 2 3 00000000000000ab 4";
    // Each entry departs from good2 in one respect. The one with a field missing is just the
    // version 1 line, and 18446744073709551616 is 2^64, one more than fits.
    const std::vector<Line> version2 = {
        {"a field missing", "part 1 2 3 00000000000000ab 4"},
        {"a field more", good2 + " 5"},
        {"a blank more", "part 1 2 3 00000000000000ab  00000000000000cd 4"},
        {"a blank at the end", good2 + " "},
        {"a CR before the LF", good2 + "\r"},
        {"hexadecimal in capitals", "part 1 2 3 00000000000000AB 00000000000000cd 4"},
        {"hexadecimal unpadded", "part 1 2 3 ab 00000000000000cd 4"},
        {"a leading zero", "part 01 2 3 00000000000000ab 00000000000000cd 4"},
        {"a plus sign", "part +1 2 3 00000000000000ab 00000000000000cd 4"},
        {"a minus sign", "part -1 2 3 00000000000000ab 00000000000000cd 4"},
        {"beyond 64 bits", "part 18446744073709551616 2 3 00000000000000ab 00000000000000cd 4"},
        {"another word", "piece 1 2 3 00000000000000ab 00000000000000cd 4"},
        {"an empty line", ""},
    };
    const std::vector<Line> version1 = {
        {"a line of version 2", good2},
        {"hexadecimal unpadded", "part 1 2 3 ab 4"},
        {"a blank at the end", good1 + " "},
    };
    for (const int version : {1, 2, 3}) {
        // Version 3 writes its part lines in the layout of version 2.
        const std::string& good = version >= 2 ? good2 : good1;
        for (const Line& bad : version >= 2 ? version2 : version1) {
            SCOPED_TRACE("version " + std::to_string(version) + ": " + bad.what);
            // The good line after the bad one shows that reading stops there: skipping the bad
            // line would give two parts instead of one.
            const std::string text =
                journalHeader(kSearch, version) + good + "\n" + bad.line + "\n" + good + "\n";
            bool searchLineOnly = true;
            const std::optional<Journal> journal = readJournal(text, searchLineOnly);
            ASSERT_TRUE(journal);
            EXPECT_EQ(journal->badLine, 4U);
            EXPECT_EQ(journal->parts.size(), 1U);
            EXPECT_EQ(journal->bytes, journalHeader(kSearch, version).size() + good.size() + 1);
        }
    }
}

// A header as the program would not write it: no journal at all where the
// first line is not, and the search line alone wrong where only it is not.
TEST(Journal, OnlyHeadersAsWrittenAreJournals) {
    const std::string first = "quandrelle journal 2\n";
    // The search lines here are right, so only the first line can be the reason for refusal.
    // Version 12 begins with the digit of an accepted version, which catches a reader that stops
    // after one digit.
    const std::vector<Line> firstLines = {
        {"version 4", "quandrelle journal 4\nsearch 2 -7 from 1000000 to 10000000000000000\n"},
        {"version 0", "quandrelle journal 0\nsearch 2 -7 from 1000000 to 10000000000000000\n"},
        {"version 12", "quandrelle journal 12\nsearch 2 -7 from 1000000 to 10000000000000000\n"},
        {"another program's",
         "quandrel journal 2\nsearch 2 -7 from 1000000 to 10000000000000000\n"},
        {"a blank at the end",
         "quandrelle journal 2 \nsearch 2 -7 from 1000000 to 10000000000000000\n"},
        {"nothing", ""},
    };
    const std::vector<Line> searchLines = {
        {"a leading zero", "search 2 -7 from 01000000 to 10000000000000000"},
        {"a plus sign", "search +2 -7 from 1000000 to 10000000000000000"},
        {"a field missing", "search 2 -7 from 1000000"},
        {"a blank more", "search 2  -7 from 1000000 to 10000000000000000"},
        {"a blank at the end", "search 2 -7 from 1000000 to 10000000000000000 "},
        {"another word", "search 2 -7 to 1000000 from 10000000000000000"},
        {"empty", ""},
    };
    for (const Line& header : firstLines) {
        SCOPED_TRACE(header.what);
        bool searchLineOnly = true;
        EXPECT_FALSE(readJournal(header.line, searchLineOnly));
        EXPECT_FALSE(searchLineOnly);
    }
    for (const Line& search : searchLines) {
        SCOPED_TRACE(search.what);
        bool searchLineOnly = false;
        // The first line is good here, so the flag must turn from false to true, the reverse of
        // the loop above.
        EXPECT_FALSE(readJournal(first + search.line + "\n", searchLineOnly));
        EXPECT_TRUE(searchLineOnly);
    }
}

} // namespace
} // namespace quandrelle
