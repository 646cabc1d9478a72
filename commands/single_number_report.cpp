// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.hpp"

#include "arithmetic/divisor_sum.hpp"
#include "arithmetic/number_text.hpp"
#include "commands/controls.hpp"
#include "commands/window_operations.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quandrelle {

namespace {

// Turns the text of Text1 into a divisor report: cut to nine characters, parsed, rounded, clamped
// to 1 … kLargestFactorized and factorized. Cuts and clamps are written back to Text1 before the
// report is appended and its summary announced.
constexpr std::size_t kMaxTypedCharacters = 9;

// Byte length of the first `count` characters of a UTF-8 text, so that a cut
// never splits a character.
std::size_t prefixBytes(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U;
        // Only lead bytes count, so with count 1 the text "éa" gives 2, the offset of "a".
        if (startsCharacter && characters++ == count) {
            return i;
        }
    }
    return text.size();
}

} // namespace

void Commands::reportSingleNumber() {
    std::string typed = window_.Text(Control::Text1);
    const std::size_t cut = prefixBytes(typed, kMaxTypedCharacters);
    if (cut < typed.size()) {
        typed.resize(cut);
        window_.SetText(Control::Text1, typed);
    }
    std::int32_t n = RoundToInt32(ParseLeadingNumber(typed));
    if (n <= 0) {
        n = 1;
        window_.SetText(Control::Text1, FormatSigned(n));
    }
    // Nine digits stay below 1,000,000,000, but an exponent such as 9E99 still gets here.
    if (n > kLargestFactorized) {
        n = kLargestFactorized;
        window_.SetText(Control::Text1, FormatSigned(n));
    }
    // The factorization works on a copy, so n reaches the report unchanged; it must run before
    // fields_ is read.
    std::int32_t scratch = n;
    fields_.FactorizeAndSum(scratch);
    const ReportText report = reportText(static_cast<std::uint32_t>(n), fields_.FactorText,
                                         static_cast<UInt128>(fields_.DivisorSum));
    window_.AppendOutput(report.lines);
    window_.Announce(report.summary);
}

} // namespace quandrelle
