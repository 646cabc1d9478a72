// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journal beside a search's file FILE, FILE.journal, that says how far
// FILE is done. It is plain text:
//
//   quandrelle journal 2
//   search K1 K2 from A to L [format F] [count]
//   part FIRST LAST HITS CHECKSUM HASH BYTES [K1,K2,HITS …]
//   …
//
// with one part line for each finished part, in order: its first and last
// number, its number of hits, the checksum of σ over it (DivisorSumSieve::
// checksum), the XXH64 of its lines in FILE (ByteHash), both as 16
// hexadecimal digits, and the length of FILE once its lines are in; a count
// with ranges adds the hits of each pair that has some in the part, as
// FILE gets their sums only at the end. Version 1 journals, which have no
// HASH, are read and continued as they are. Version 3 has the lines of
// version 2; its checksums are those of the search's way (SearchWay), where
// those of versions 1 and 2 are of σ over every number, which a search of
// k1 = 0 no longer sieves: such journals are continued and checked with the
// full sieve.
//
// Two runs of the same search write the same journal, wherever they ran and
// however many processes they took: where they differ, `diff` names the part.

#include "hit_tally.hpp"
#include "part_plan.hpp"
#include "report_and_search.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quandrelle {

struct JournalPart {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t hits = 0;
    std::uint64_t checksum = 0;
    std::uint64_t hash = 0; // where the journal's version has it
    std::uint64_t bytes = 0;
    std::string counts = {}; // a count's with ranges: HitTally::lines
};

struct Journal {
    static constexpr int kVersion = 3; // what new journals are written as
    int version = kVersion;
    SearchRequest search;
    std::string searchLine; // the second line, as it stands
    std::vector<JournalPart> parts;
    std::uint64_t bytes = 0; // of the whole lines read: a crash may have cut the last one short
    // The first line from the third on that is not a part line (counted from
    // 1), or 0: where it is, the parts end before it.
    std::size_t badLine = 0;
};

std::string journalHeader(const SearchRequest& search, int version);
// Whether the checksums of a journal of `version` are of σ over every number.
inline bool sievesEveryNumber(int version) {
    return version < 3;
}
std::string journalPartLine(const JournalPart& part, int version);

// The first of the journal's parts that is not the part of `plan` at its
// place, or the number of parts where every one is.
std::size_t firstPartNotIn(const Journal& journal, const PartPlan& plan);
// The hits of all the journal's parts, and of each pair of a count with
// ranges.
std::uint64_t hitsOf(const Journal& journal);
HitTally tallyOf(const Journal& journal);

// The journal in `text`, or nothing where its first two lines are not a
// journal's header (then `searchLineOnly` says whether only the second one
// is not).
std::optional<Journal> readJournal(std::string_view text, bool& searchLineOnly);

} // namespace quandrelle
