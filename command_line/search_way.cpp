// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_way.hpp"

#include "arithmetic/number_text.hpp"

#include <algorithm>

namespace quandrelle {

SearchWay searchWay(const SearchRequest& request, bool everyNumber) {
    // The bound below holds for k1 = 0 and a single k2 only.
    if (everyNumber || request.k1 != 0 || request.ranges()) {
        return {request.to, false};
    }
    if (request.k2 < 0) {
        return {0, false};
    }
    if (request.k2 == 1) {
        return {0, true};
    }
    // k2 up to 2^63 − 1: the square needs 128 bits.
    const Int128 root = Int128{request.k2} - 1;
    const Int128 bound = root * root;
    // The minimum fits 64 bits because request.to does: k2 = 10 sieves to 81 where to is 1000, to
    // 50 where it is 50.
    return {static_cast<std::uint64_t>(std::min<Int128>(bound, request.to)), false};
}

} // namespace quandrelle
