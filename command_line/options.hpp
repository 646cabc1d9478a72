// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's options, read from one table for both programs: the
// window's, which also takes Qt's own options and leaves them to Qt, and the
// cluster's. Values are read strictly: whole numbers in plain decimal digits,
// no blank, sign of plus, comma or exponent; an empty value is a wrong one.
// A word that stands where a value belongs but starts like an option ("-"
// and no digit) is taken as that option, and the value as missing. Every
// option may stand once.

#include "report_and_search.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace quandrelle {

struct Options {
    enum class Command : std::uint8_t { Window, Help, Version, Report, Search, Check };
    Command command = Command::Window;
    std::uint64_t n = 0;               // --report N
    SearchRequest search;              // --search K1 K2 --to L [--from A]
    std::optional<std::string> output; // --output FILE
    bool progress = false;             // --progress: shown where no terminal is
    unsigned threads = 0;              // --threads N: the cores a search uses; 0 for all
    std::optional<std::string> check;  // --check FILE [--from A] [--to L]
    std::uint64_t checkFrom = 1;       // the parts of FILE's search that overlap these
    std::uint64_t checkTo = std::numeric_limits<std::uint64_t>::max();
    // Qt's options that choose where the window appears, as given, for the
    // check that it can appear there.
    std::optional<std::string> platform; // -platform
    std::optional<std::string> display;  // -display
};

// What the command line asks for, or why it cannot be done: one line
// naming the option or word, for the program to print with its usage.
struct ReadOptions {
    Options options;
    std::string refusal; // empty where the command line holds
};

// Reads the arguments after the program's name; `qtOptions` says whether
// Qt's own options are taken (the window's program) or refused.
ReadOptions readOptions(int argc, const char* const argv[], bool qtOptions);

} // namespace quandrelle
