// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_lines.hpp"

#include "commands/output_texts.hpp"

namespace quandrelle {

std::string startedText() {
    return "\n" + std::string(kSearchStarted) + "\n";
}

std::string finishedText() {
    return "\n" + std::string(kSearchFinished) + "\n";
}

std::string abortedText(std::uint64_t next) {
    return "\n" + abortedLine(next) + "\n";
}

} // namespace quandrelle
