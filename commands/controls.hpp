// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls of the window and the events the program handles, by the names
// the handlers use. A button pair (Command4, Command5) is one control whose
// events carry the member's Index: 0 for "+", 1 for "-".

#include <cstdint>

namespace quandrelle {

enum class Control : std::uint8_t {
    Text1,
    Command1,
    txtAusgabe,
    Command2,
    txtHilfe,
    txtGrenze,
    Command3,
    VScroll1,
    Label2,
    txtK1,
    Command4,
    Label3,
    txtK2,
    Command5,
    Label4,
    Command6,
    Command7,
};

// Focus: a control got the keyboard focus from the keyboard (Tab), which
// brings its help as a mouse move over it does.
enum class EventKind : std::uint8_t { Click, MouseMove, Focus, Change };

// The Value of VScroll1 is the decimal exponent of the search limit, from
// 10 to 10,000,000; its top end is the largest.
inline constexpr int kSmallestLimitExponent = 1;
inline constexpr int kLargestLimitExponent = 7;

struct Event {
    EventKind kind;
    Control control;
    std::int16_t index = 0; // the member of a button pair
};

} // namespace quandrelle
