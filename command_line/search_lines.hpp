// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines that frame a search's hits on the command line, each between
// blank lines as the window writes them, with LF.

#include <cstdint>
#include <string>

namespace quandrelle {

std::string startedText();
std::string finishedText();
// The abort line, where the numbers from `next` on were not searched.
std::string abortedText(std::uint64_t next);

} // namespace quandrelle
