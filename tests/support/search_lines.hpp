// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines a search writes around its hits, as the output shows them.

#include "commands/commands.hpp"

#include <cstdint>
#include <string>

namespace quandrelle::testing {

inline std::string startedLine() {
    return "\r\n" + std::string(kSearchStarted) + "\r\n";
}

inline std::string finishedLine() {
    return "\r\n" + std::string(kSearchFinished) + "\r\n";
}

inline std::string abortedLine(std::int64_t next) {
    return "\r\n" + std::string(kSearchAborted) + " " + std::to_string(next) + "\r\n";
}

} // namespace quandrelle::testing
