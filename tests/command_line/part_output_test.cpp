// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of a search's parts, in whatever order they come and from
// however many processes: at the destination in the order of the parts,
// with no more of a later part waiting than promised, each piece reported
// written once to the process that sent it, and nothing more after a write
// that failed.
#include "command_line/part_output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quandrelle {
namespace {

constexpr std::uint64_t kNumbers = 262'144;

// Every call, in order, as a line; what failing says whether a write fails.
class Recording final : public PartDestination {
public:
    bool write(std::uint64_t part, std::string_view text) override {
        calls.push_back("write " + std::to_string(part));
        writes.push_back(part);
        lines += text;
        return !failing;
    }
    bool endPart(const Piece& last) override {
        calls.push_back("end " + std::to_string(last.part) + " " + std::to_string(last.hits) + " " +
                        std::to_string(last.checksum));
        return true;
    }
    bool keep(bool now) override {
        calls.push_back(now ? "keep now" : "keep");
        return true;
    }
    bool finish(bool complete, std::uint64_t next) override {
        calls.push_back((complete ? "finish complete " : "finish stopped ") + std::to_string(next));
        return true;
    }

    std::vector<std::string> calls;
    std::vector<std::uint64_t> writes; // the part of each write
    std::string lines;
    bool failing = false;
};

// A piece of `part` with one line, sieved up to `end`.
Piece piece(std::uint64_t part, std::uint64_t end, const std::string& line) {
    return {part, end, line + "\n", false, 0, 0};
}

Piece lastPiece(std::uint64_t part, const PartPlan& plan, std::uint64_t hits) {
    return {part, plan.last(part) + 1, "", true, hits, 1000 + part};
}

// Eight parts in up to six pieces each, from three processes that send the
// pieces of a part in order but the parts in any order, as far as takes()
// lets them: the destination gets them part by part, and a later part never
// has more waiting than kWaitingPieces.
TEST(PartOutput, PiecesFromSeveralSourcesEndUpInOrder) {
    const PartPlan plan(1, 8 * kNumbers);
    ASSERT_EQ(plan.count(), 8U);
    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::map<std::uint64_t, std::deque<Piece>> toSend;
        std::string expected;
        std::vector<std::string> expectedEnds;
        std::map<int, int> piecesOf; // each source's
        std::size_t pieces = 0;
        for (std::uint64_t part = 0; part < plan.count(); ++part) {
            const int count = std::uniform_int_distribution<int>(1, 6)(random);
            for (int i = 1; i < count; ++i) {
                const std::string line =
                    "part " + std::to_string(part) + " line " + std::to_string(i);
                toSend[part].push_back(piece(part, plan.first(part) + 10U * unsigned(i), line));
                expected += line + "\n";
            }
            toSend[part].push_back(lastPiece(part, plan, unsigned(count - 1)));
            expectedEnds.push_back("end " + std::to_string(part) + " " + std::to_string(count - 1) +
                                   " " + std::to_string(1000 + part));
            piecesOf[static_cast<int>(part % 3)] += count;
            pieces += static_cast<std::size_t>(count);
        }
        Recording destination;
        PartOutput output(destination, plan, 0, plan.count());
        std::map<int, int> writtenOf;
        std::size_t reported = 0;
        output.whenWritten([&](int source) {
            ++writtenOf[source];
            ++reported;
            EXPECT_EQ(reported, destination.writes.size()) << "reported before it was written";
        });
        std::map<std::uint64_t, std::size_t> added;
        while (!toSend.empty()) {
            std::vector<std::uint64_t> ready;
            for (const auto& [part, waiting] : toSend) {
                if (output.takes(part)) {
                    ready.push_back(part);
                }
            }
            ASSERT_FALSE(ready.empty()) << "no part is taken";
            const std::uint64_t part =
                ready[std::uniform_int_distribution<std::size_t>(0, ready.size() - 1)(random)];
            output.add(std::move(toSend[part].front()), static_cast<int>(part % 3));
            ++added[part];
            toSend[part].pop_front();
            if (toSend[part].empty()) {
                toSend.erase(part);
            }
            for (const auto& [other, count] : added) {
                const auto written = static_cast<std::size_t>(
                    std::count(destination.writes.begin(), destination.writes.end(), other));
                if (other != output.next()) {
                    ASSERT_LE(count - written, PartOutput::kWaitingPieces) << "part " << other;
                }
            }
        }
        EXPECT_TRUE(output.complete());
        EXPECT_EQ(output.nextNumber(), plan.last(plan.count() - 1) + 1);
        EXPECT_EQ(destination.lines, expected);
        EXPECT_TRUE(std::is_sorted(destination.writes.begin(), destination.writes.end()));
        std::vector<std::string> ends;
        for (const std::string& call : destination.calls) {
            if (call.starts_with("end ")) {
                ends.push_back(call);
            }
        }
        EXPECT_EQ(ends, expectedEnds);
        EXPECT_EQ(reported, pieces);
        EXPECT_EQ(writtenOf, piecesOf);
    }
}

// The part that is next takes any number of pieces; a later one no more
// than kWaitingPieces until the parts before it are ended, and then its
// pieces go out at once.
TEST(PartOutput, TakesBoundsThePiecesThatWait) {
    const PartPlan plan(1, 4 * kNumbers);
    Recording destination;
    PartOutput output(destination, plan, 0, plan.count());
    for (std::size_t i = 0; i < PartOutput::kWaitingPieces; ++i) {
        ASSERT_TRUE(output.takes(2)) << i << " pieces wait";
        output.add(piece(2, plan.first(2) + i + 1, "2." + std::to_string(i)));
    }
    EXPECT_FALSE(output.takes(2));
    EXPECT_TRUE(output.takes(1));
    EXPECT_TRUE(output.takes(3));
    for (std::size_t i = 0; i < 3 * PartOutput::kWaitingPieces; ++i) {
        ASSERT_TRUE(output.takes(0)) << i << " pieces written";
        output.add(piece(0, plan.first(0) + i + 1, "0." + std::to_string(i)));
    }
    EXPECT_EQ(destination.writes, std::vector<std::uint64_t>(3 * PartOutput::kWaitingPieces, 0));
    output.add(lastPiece(0, plan, 12));
    EXPECT_FALSE(output.takes(2)) << "the part before it is not ended";
    EXPECT_EQ(output.next(), 1U);
    output.add(lastPiece(1, plan, 0));
    EXPECT_EQ(output.next(), 2U);
    EXPECT_TRUE(output.takes(2));
    EXPECT_TRUE(destination.lines.ends_with("2.0\n2.1\n2.2\n2.3\n"));
    EXPECT_EQ(output.nextNumber(), plan.first(2) + 4);
}

struct Ending {
    const char* what;
    std::uint64_t first; // the part to begin with, as a run that goes on
    std::vector<Piece> pieces;
    bool complete;
    std::uint64_t next; // the first number not written
};

// The last line says whether every part ended or where the lines written
// end, after the parts ended were kept at once.
TEST(PartOutput, FinishSaysHowFarTheLinesGo) {
    const PartPlan plan(1, 3 * kNumbers);
    const std::vector<Ending> endings = {
        {"nothing written", 0, {}, false, 1},
        {"a piece of the first part", 0, {piece(0, 1000, "7")}, false, 1000},
        {"the first part", 0, {piece(0, 1000, "7"), lastPiece(0, plan, 1)}, false, kNumbers + 1},
        {"a later part's piece waits",
         0,
         {lastPiece(0, plan, 0), piece(2, 2 * kNumbers + 5, "x")},
         false,
         kNumbers + 1},
        {"every part",
         0,
         {lastPiece(0, plan, 0), lastPiece(1, plan, 0), lastPiece(2, plan, 0)},
         true,
         3 * kNumbers + 1},
        {"going on in the second part", 1, {}, false, kNumbers + 1},
        {"going on after the last part", 3, {}, true, 3 * kNumbers + 1},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        Recording destination;
        PartOutput output(destination, plan, ending.first, plan.count());
        for (const Piece& added : ending.pieces) {
            output.add(added);
        }
        EXPECT_EQ(output.complete(), ending.complete);
        EXPECT_EQ(output.nextNumber(), ending.next);
        EXPECT_TRUE(output.finish());
        const std::string last =
            std::string(ending.complete ? "finish complete " : "finish stopped ") +
            std::to_string(ending.next);
        ASSERT_GE(destination.calls.size(), 2U);
        EXPECT_EQ(destination.calls.back(), last);
        EXPECT_EQ(destination.calls[destination.calls.size() - 2], "keep now");
    }
}

// After a write that failed the destination hears nothing more, and keep
// and finish say so.
TEST(PartOutput, NothingMoreAfterAFailedWrite) {
    const PartPlan plan(1, 2 * kNumbers);
    Recording destination;
    PartOutput output(destination, plan, 0, plan.count());
    output.add(piece(0, 10, "2"));
    EXPECT_TRUE(output.keep(false));
    destination.failing = true;
    output.add(piece(0, 20, "11"));
    const std::vector<std::string> calls = destination.calls;
    output.add(lastPiece(0, plan, 2));
    output.add(lastPiece(1, plan, 0));
    EXPECT_FALSE(output.keep(true));
    EXPECT_FALSE(output.finish());
    EXPECT_EQ(destination.calls, calls);
    EXPECT_EQ(calls, (std::vector<std::string>{"write 0", "keep", "write 0"}));
}

} // namespace
} // namespace quandrelle
