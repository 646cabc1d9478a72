// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A word or path as the program's German messages quote it: „so“.

#include <string>
#include <string_view>

namespace quandrelle {

inline std::string inGermanQuotes(std::string_view text) {
    return "„" + std::string(text) + "“";
}

} // namespace quandrelle
