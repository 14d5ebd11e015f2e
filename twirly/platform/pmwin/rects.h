// Rectangles of window coordinates (RECTL, right and top exclusive) as the window manager
// combines them.
#pragma once

#include <algorithm>

#include "pmwin.h"

namespace pm::win {

inline bool rect_empty(const RECTL& r) {
    return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
}

inline RECTL intersect(const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
                 std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
}

// The smallest rectangle holding both; an empty one holds nothing.
inline RECTL unite(const RECTL& a, const RECTL& b) {
    if (rect_empty(a))
        return b;
    if (rect_empty(b))
        return a;
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                 std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

} // namespace pm::win
