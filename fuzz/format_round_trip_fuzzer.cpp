// SPDX-License-Identifier: GPL-3.0-or-later
// Any finite double written by FormatSigned reads back to itself, with a
// sign position that is a blank or a minus sign and no plus sign anywhere.

#include "arithmetic/number_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) {
        return 0;
    }
    double x = 0;
    std::memcpy(&x, data, sizeof x);
    if (!std::isfinite(x)) {
        return 0;
    }
    const std::string text = quandrelle::FormatSigned(x);
    if (quandrelle::ParseLeadingNumber(text) != x) {
        std::abort();
    }
    if (text.empty() || (text[0] != ' ' && text[0] != '-') || text.find('+') != std::string::npos) {
        std::abort();
    }
    if ((x < 0) != (text[0] == '-')) {
        std::abort();
    }
    const std::string plain = quandrelle::FormatPlain(x);
    if (quandrelle::ParseLeadingNumber(plain) != x) {
        std::abort();
    }
    return 0;
}
