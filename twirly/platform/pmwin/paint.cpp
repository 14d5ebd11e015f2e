// Invalid regions and presentation spaces: what may be drawn, and what was.
#include <algorithm>
#include <vector>

#include "pmgpi/device_mapping.h"
#include "pmgpi/presentation_space.h"
#include "pmwin/rects.h"
#include "pmwin/window_manager.h"

namespace pm::win {

namespace {

// The parts of `area` outside `hole`: none, or up to four rectangles.
void subtract(const driver::Rect& area, const driver::Rect& hole, std::vector<driver::Rect>& out) {
    const driver::Rect common = driver::intersect(area, hole);
    if (common.empty()) {
        out.push_back(area);
        return;
    }
    const int area_bottom = area.y + area.height, common_bottom = common.y + common.height;
    const driver::Rect pieces[] = {
        {area.x, area.y, area.width, common.y - area.y},
        {area.x, common_bottom, area.width, area_bottom - common_bottom},
        {area.x, common.y, common.x - area.x, common.height},
        {common.x + common.width, common.y, area.x + area.width - common.x - common.width,
         common.height},
    };
    for (const driver::Rect& piece : pieces)
        if (!piece.empty())
            out.push_back(piece);
}

driver::Rect bounds(const std::vector<driver::Rect>& rects) {
    if (rects.empty())
        return {};
    int left = rects[0].x, top = rects[0].y;
    int right = left + rects[0].width, bottom = top + rects[0].height;
    for (const driver::Rect& r : rects) {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    return driver::Rect{left, top, right - left, bottom - top};
}

} // namespace

void WindowManager::invalidate(HWND hwnd, const RECTL* rect, bool include_children) {
    Window* w = writable(hwnd);
    if (!w)
        return;
    const RECTL whole{0, 0, w->cx, w->cy};
    const RECTL area = rect ? intersect(*rect, whole) : whole;
    if (rect_empty(area))
        return;
    w->invalid = unite(w->invalid, area);
    // A parent's paint covers its children, so they are painted again after it whether or
    // not the caller asked for them.
    (void)include_children;
    for (HWND child : w->children) {
        const Window* c = find(child);
        if (!c)
            continue;
        const RECTL in_child{area.xLeft - c->x, area.yBottom - c->y, area.xRight - c->x,
                             area.yTop - c->y};
        invalidate(child, &in_child, true);
    }
}

HPS WindowManager::begin_paint(HWND hwnd) {
    Window* w = writable(hwnd);
    if (!w)
        return NULLHANDLE;
    const driver::Rect window = device_rect(hwnd);
    driver::Rect invalid = to_device_rect(w->invalid, window.height);
    invalid.x += window.x;
    invalid.y += window.y;
    w->invalid = RECTL{0, 0, 0, 0};
    return open_ps(hwnd, (w->style & WS_CLIPCHILDREN) ? outside_children(hwnd, invalid) : invalid);
}

// A window that clips its children paints only where none of them is shown. The clip is one
// rectangle: where what is left is not a rectangle, the one around it, and the children, which
// are painted after their parent, cover the rest before anything is presented.
driver::Rect WindowManager::outside_children(HWND hwnd, const driver::Rect& area) {
    std::vector<driver::Rect> left{area}, next;
    for (HWND child : find(hwnd)->children) {
        const Window* c = find(child);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        const driver::Rect hole = device_rect(child);
        next.clear();
        for (const driver::Rect& r : left)
            subtract(r, hole, next);
        left.swap(next);
    }
    return bounds(left);
}

HPS WindowManager::open_ps(HWND hwnd, driver::Rect clip) {
    // Output stays within the window, every ancestor and the framebuffer.
    for (const Window* a = find(hwnd); a; a = find(a->parent)) {
        clip = intersect(clip, device_rect(a->handle));
        if (a->parent == HWND_DESKTOP)
            break;
    }
    const Window* top = find(top_level(hwnd));
    if (!top)
        return NULLHANDLE;
    driver::Framebuffer& fb = m_driver->framebuffer(top->surface);
    clip = intersect(clip, driver::Rect{0, 0, fb.width, fb.height});
    const HPS hps = gpi::create_ps(fb, device_rect(hwnd), clip);
    if (hps != NULLHANDLE)
        m_paints[hps] = Paint{hwnd, clip};
    return hps;
}

void WindowManager::end_paint(HPS hps) {
    auto it = m_paints.find(hps);
    if (it == m_paints.end())
        return;
    const Paint paint = it->second;
    m_paints.erase(it);
    gpi::destroy_ps(hps);
    if (const Window* top = find(top_level(paint.hwnd)))
        m_presenter.changed(top->surface, paint.dirty);
}

} // namespace pm::win
