// SPDX-License-Identifier: GPL-3.0-or-later
#include "part_output.hpp"

#include <utility>

namespace quandrelle {

PartOutput::PartOutput(PartDestination& destination, const PartPlan& plan, std::uint64_t first,
                       std::uint64_t end)
    : destination_(destination), plan_(plan), next_(first), end_(end),
      nextNumber_(first < plan.count() ? plan.first(first) : plan.first(0)) {
    // A search whose parts are all done starts at `count()`, where no part begins, so the next
    // number is one past the last part's end. An empty plan keeps its own start.
    if (first == plan.count() && first > 0) {
        nextNumber_ = plan.last(first - 1) + 1;
    }
}

bool PartOutput::takes(std::uint64_t part) const {
    if (part == next_) {
        return true;
    }
    const auto found = waiting_.find(part);
    // A part with four pieces waiting takes no fifth until it becomes next.
    return found == waiting_.end() || found->second.size() < kWaitingPieces;
}

void PartOutput::add(Piece piece, int source) {
    if (piece.part != next_) {
        const std::uint64_t part = piece.part;
        waiting_[part].push_back({std::move(piece), source});
        return;
    }
    pass({std::move(piece), source});
    // The parts that waited for this one, as far as they are done.
    while (!complete()) {
        // With part 3 ended, the pieces of 4 go out, then those of 5 if 4's last piece was among
        // them. If it was not, `next_` stays at 4, the next lookup finds nothing and the loop
        // ends.
        const auto found = waiting_.find(next_);
        if (found == waiting_.end()) {
            break;
        }
        std::deque<Waiting> pieces = std::move(found->second);
        waiting_.erase(found);
        const std::uint64_t part = next_;
        while (!pieces.empty() && next_ == part) {
            pass(pieces.front());
            pieces.pop_front();
        }
    }
}

void PartOutput::pass(const Waiting& waiting) {
    const Piece& piece = waiting.piece;
    if (!piece.lines.empty() && beforeLines_) {
        beforeLines_();
    }
    // Once a write fails, `good_` stays false and later pieces are dropped, their sources not
    // called back.
    good_ = good_ && destination_.write(piece.part, piece.lines);
    if (!good_) {
        return; // the lines end where the last write that went through left them
    }
    nextNumber_ = piece.end;
    if (piece.last) {
        good_ = good_ && destination_.endPart(piece);
        nextNumber_ = plan_.last(piece.part) + 1;
        ++next_;
    }
    if (written_) {
        written_(waiting.source);
    }
}

bool PartOutput::keep(bool now) {
    good_ = good_ && destination_.keep(now);
    return good_;
}

bool PartOutput::finish() {
    // The parts ended are made durable first; if that fails, no last line is written.
    good_ = keep(true) && destination_.finish(complete(), nextNumber_);
    return good_;
}

} // namespace quandrelle
