// SPDX-License-Identifier: GPL-3.0-or-later
#include "part_output.hpp"

#include "commands/output_texts.hpp"

#include <string>

namespace quandrelle {

namespace {
// Puts finished parts back into order and passes them on. Parts arrive through add and wait in a
// map keyed by part number; flush writes the run that starts at written_, part by part to standard
// output or as one batch to the result file. finish flushes the rest and adds the closing line.
// After a failed write good_ stays false, and neither writes any more.
constexpr std::chrono::seconds kCommitEvery{1};
} // namespace

PartOutput::PartOutput(LineOutput& out, const PartPlan& plan)
    : out_(&out), plan_(plan), written_(0), committed_(Clock::now()) {
    good_ = out.write("\n" + std::string(kSearchStarted) + "\n");
}

// A resumed file already holds its first parts: with 5 done, part 5 is the next one expected.
PartOutput::PartOutput(ResultFile& file, const PartPlan& plan)
    : file_(&file), plan_(plan), written_(file.partsDone()), committed_(Clock::now()) {}

void PartOutput::add(PartDone part) {
    const std::uint64_t index = part.part;
    waiting_.emplace(index, std::move(part));
}

bool PartOutput::flush(bool now) {
    // Only the smallest key can follow on: with written_ at 3 and parts 4 and 5 waiting, nothing
    // is written until 3 comes.
    if (!good_ || waiting_.empty() || waiting_.begin()->first != written_) {
        return good_;
    }
    if (out_ != nullptr) {
        while (good_ && !waiting_.empty() && waiting_.begin()->first == written_) {
            good_ = out_->write(waiting_.begin()->second.lines);
            waiting_.erase(waiting_.begin());
            ++written_;
        }
        return good_;
    }
    // The first part at once, so that a run that is stopped soon after
    // has still saved something; then at most once a second.
    const Clock::time_point time = Clock::now();
    if (!now && committedOnce_ && time - committed_ < kCommitEvery) {
        return true;
    }
    committedOnce_ = true;
    committed_ = time;
    std::vector<PartDone> parts;
    // written_ moves only after a successful commit, so parts.size() counts the parts taken
    // meanwhile.
    while (!waiting_.empty() && waiting_.begin()->first == written_ + parts.size()) {
        parts.push_back(std::move(waiting_.begin()->second));
        waiting_.erase(waiting_.begin());
    }
    good_ = file_->commit(parts);
    if (good_) {
        written_ += parts.size();
    }
    return good_;
}

std::uint64_t PartOutput::nextNumber() const {
    // After the last part there is no next one to ask; an empty plan gives the range's start.
    if (written_ < plan_.count() || plan_.count() == 0) {
        return plan_.first(written_);
    }
    return plan_.last(plan_.count() - 1) + 1;
}

bool PartOutput::finish() {
    if (!flush(true)) {
        return false;
    }
    const bool done = written_ == plan_.count();
    if (out_ != nullptr) {
        good_ = out_->write(
            "\n" + (done ? std::string(kSearchFinished) : abortedLine(nextNumber())) + "\n");
    } else {
        good_ = done ? file_->finish() : file_->abort(nextNumber());
    }
    return good_;
}

} // namespace quandrelle
