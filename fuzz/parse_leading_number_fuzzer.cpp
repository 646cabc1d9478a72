// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes read as a number: never a crash, never NaN or an infinity,
// and always the value that a plain reading of the same grammar gives.

#include "arithmetic/number_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The grammar read the simple way: drop blanks, tabs and line feeds, take the
// longest prefix of the form [sign] digits [. digits] [E|D [sign] digits],
// and hand it to strtod (the "C" locale of a fuzzer process).
double referenceReading(const std::string& text) {
    std::string kept;
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') {
            kept += c;
        }
    }
    std::size_t i = 0;
    const auto digit = [&](std::size_t at) {
        return at < kept.size() && kept[at] >= '0' && kept[at] <= '9';
    };
    std::string number;
    if (i < kept.size() && (kept[i] == '+' || kept[i] == '-')) {
        number += kept[i++];
    }
    bool digits = false;
    while (digit(i)) {
        number += kept[i++];
        digits = true;
    }
    if (i < kept.size() && kept[i] == '.') {
        number += kept[i++];
        while (digit(i)) {
            number += kept[i++];
            digits = true;
        }
    }
    if (!digits) {
        return 0;
    }
    if (i < kept.size() && std::string("eEdD").find(kept[i]) != std::string::npos) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < kept.size() && (kept[j] == '+' || kept[j] == '-')) {
            exponent += kept[j++];
        }
        if (digit(j)) {
            while (digit(j)) {
                exponent += kept[j++];
            }
            number += exponent;
        }
    }
    double value = std::strtod(number.c_str(), nullptr);
    if (std::isinf(value)) {
        value = std::copysign(std::numeric_limits<double>::max(), value);
    }
    return value == 0 ? 0.0 : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double value = quandrelle::ParseLeadingNumber(text);
    if (!std::isfinite(value)) {
        std::abort();
    }
    const double expected = referenceReading(text);
    if (value != expected || std::signbit(value) != std::signbit(expected)) {
        std::abort();
    }
    return 0;
}
