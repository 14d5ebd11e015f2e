// Invalid regions and presentation spaces: what may be drawn, and presenting what was.
#include "pmgpi/device_mapping.h"
#include "pmgpi/presentation_space.h"
#include "pmwin/rects.h"
#include "pmwin/window_manager.h"

namespace pm::win {

void WindowManager::invalidate(HWND hwnd, const RECTL* rect, bool include_children) {
    Window* w = find(hwnd);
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
        Window* c = find(child);
        if (!c)
            continue;
        const RECTL in_child{area.xLeft - c->x, area.yBottom - c->y, area.xRight - c->x,
                             area.yTop - c->y};
        invalidate(child, &in_child, true);
    }
}

HPS WindowManager::begin_paint(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w)
        return NULLHANDLE;
    const driver::Rect window = device_rect(hwnd);
    driver::Rect invalid = to_device_rect(w->invalid, window.height);
    invalid.x += window.x;
    invalid.y += window.y;
    w->invalid = RECTL{0, 0, 0, 0};
    return open_ps(hwnd, invalid);
}

HPS WindowManager::get_ps(HWND hwnd) {
    return open_ps(hwnd, device_rect(hwnd));
}

HPS WindowManager::open_ps(HWND hwnd, driver::Rect clip) {
    // Output stays within the window, every ancestor and the framebuffer.
    for (Window* a = find(hwnd); a; a = find(a->parent)) {
        clip = intersect(clip, device_rect(a->handle));
        if (a->parent == HWND_DESKTOP)
            break;
    }
    Window* top = find(top_level(hwnd));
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
    present_window(paint.hwnd, paint.dirty);
}

void WindowManager::release_ps(HPS hps) {
    end_paint(hps);
}

void WindowManager::present_window(HWND hwnd, const driver::Rect& dirty) {
    if (dirty.empty())
        return;
    if (Window* top = find(top_level(hwnd)))
        m_driver->present(top->surface, dirty);
}

} // namespace pm::win
