// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the window keeps pace with a search, in one place.
//
// A search asks the window for events before each block of numbers it sieves
// (a block takes well under a millisecond). Looking for events costs more
// than the arithmetic, so the pump looks at most once every kPumpInterval,
// which still answers a click at once. Output waits in the output area and
// goes into the document in slices of a few milliseconds; its view is brought
// up to date once every kFrameInterval, about a display frame.
//
// Both read time from one clock, which the window is given: the system's, or
// in a test one that steps, so that when the pump looks for events and how
// long a frame waits after the last one do not depend on the machine's
// speed. The frame's timer itself runs on Qt's clock, and the event storm
// replays exactly because what it checks does not depend on when frames come.

#include <chrono>
#include <functional>

namespace quandrelle {

using TimePoint = std::chrono::steady_clock::time_point;
using Clock = std::function<TimePoint()>;

inline constexpr std::chrono::milliseconds kPumpInterval{1};
inline constexpr std::chrono::milliseconds kFrameInterval{16};

inline Clock systemClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

} // namespace quandrelle
