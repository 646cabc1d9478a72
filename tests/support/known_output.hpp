// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Output the tests know by heart: the lines a search writes around its hits,
// and the report for the number the window starts with.

#include "commands/commands.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace quandrelle::testing {

// The report for 44, the number in Text1 at start.
inline constexpr std::string_view kReportFor44 =
    "\r\n n = 44\r\n Primzahlpotenzen 2 ' 2 ,  11 ' 1 , \r\n"
    " S(n)=  40\r\n Differenz S(n)-n:  -4\r\n\r\n";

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
