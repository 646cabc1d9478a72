// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout.hpp"

#include <QtMath>

#include <algorithm>
#include <array>

namespace quandrelle {

namespace {

// Looks up a control's designed rectangle by its objectName and converts it from twips to pixels,
// as it does the window's client size. The table is searched from the front.
struct Placement {
    const char* name; // the control's objectName
    int left;
    int top;
    int width;
    int height;
};

constexpr int kTwipsPerPixel = 15;
constexpr QSize kClientTwips{10755, 8115};

// Names must match the objectName exactly; members of a control array carry their index, as in
// Command4_0. Neighbours may overlap: txtGrenze ends at 3000 + 2415 = 5415, while VScroll1 begins
// at 5400, one pixel earlier.
constexpr std::array kPlacements = {
    Placement{"Command1", 120, 120, 2595, 975},    Placement{"Command6", 3000, 120, 615, 975},
    Placement{"Command3", 3660, 120, 1935, 975},   Placement{"Label2", 5760, 420, 795, 375},
    Placement{"Command4_0", 6480, 360, 375, 255},  Placement{"Command4_1", 6480, 600, 375, 255},
    Placement{"txtK1", 6840, 360, 495, 495},       Placement{"Label4", 7380, 420, 195, 315},
    Placement{"Label3", 7620, 420, 255, 375},      Placement{"txtK2", 7920, 360, 2235, 495},
    Placement{"Command5_0", 10140, 360, 375, 255}, Placement{"Command5_1", 10140, 600, 375, 255},
    Placement{"Text1", 120, 1140, 2595, 495},      Placement{"txtGrenze", 3000, 1140, 2415, 495},
    Placement{"VScroll1", 5400, 1140, 195, 495},   Placement{"Command2", 5760, 1140, 555, 495},
    Placement{"Command7", 9960, 1140, 555, 495},   Placement{"txtAusgabe", 120, 1800, 10395, 5535},
    Placement{"txtHilfe", 120, 7500, 10455, 435},
};

int pixels(int twips) {
    // Dividing as double lets qRound see the fraction, which integer division would drop. The
    // table's values are all multiples of 15: txtK1 at 6840, 360 becomes 456, 24.
    return qRound(static_cast<double>(twips) / kTwipsPerPixel);
}

} // namespace

QRect designedGeometry(const QString& name) {
    const auto named = [&name](const Placement& p) { return name == QLatin1String(p.name); };
    const auto p = std::find_if(kPlacements.begin(), kPlacements.end(), named);
    if (p == kPlacements.end()) {
        return {};
    }
    const Placement& found = *p;
    return {pixels(found.left), pixels(found.top), pixels(found.width), pixels(found.height)};
}

QSize designedClientSize() {
    return {pixels(kClientTwips.width()), pixels(kClientTwips.height())};
}

} // namespace quandrelle
