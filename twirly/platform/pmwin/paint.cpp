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
    driver::Rect all;
    for (const driver::Rect& r : rects)
        all = driver::unite(all, r);
    return all;
}

} // namespace

void WindowManager::invalidate(HWND hwnd, const RECTL* rect) {
    Window* w = writable(hwnd);
    if (!w)
        return;
    const RECTL whole{0, 0, w->cx, w->cy};
    const RECTL area = rect ? intersect(*rect, whole) : whole;
    if (rect_empty(area))
        return;
    w->invalid = unite(w->invalid, area);
    for (HWND child : w->children) {
        const Window* c = find(child);
        if (!c)
            continue;
        const RECTL in_child{area.xLeft - c->x, area.yBottom - c->y, area.xRight - c->x,
                             area.yTop - c->y};
        invalidate(child, &in_child);
    }
}

HPS WindowManager::begin_paint(HWND hwnd) {
    Window* w = writable(hwnd);
    if (!w)
        return NULLHANDLE;
    const driver::Rect window = device_rect(hwnd);
    driver::Rect clip = to_device_rect(w->invalid, window.height);
    clip.x += window.x;
    clip.y += window.y;
    w->invalid = RECTL{0, 0, 0, 0};
    // Output stays within the window, every ancestor and the framebuffer.
    for (const Window* a = w; a; a = find(a->parent)) {
        clip = intersect(clip, device_rect(a->handle));
        if (a->parent == HWND_DESKTOP)
            break;
    }
    const Window* top = find(top_level(hwnd));
    if (!top)
        return NULLHANDLE;
    driver::Framebuffer& fb = m_driver->framebuffer(top->surface);
    clip = intersect(clip, driver::Rect{0, 0, fb.width, fb.height});

    // A window that clips its children paints only where none of them is shown. A
    // presentation space clips to one rectangle: the one around what is left, and where that
    // takes in a child, the child's pixels are kept and put back when the paint ends.
    std::vector<driver::Rect> holes;
    if (w->style & WS_CLIPCHILDREN) {
        for (HWND child : w->children)
            if (const Window* c = find(child); c && (c->style & WS_VISIBLE))
                holes.push_back(device_rect(child));
        std::vector<driver::Rect> left{clip}, next;
        for (const driver::Rect& hole : holes) {
            next.clear();
            for (const driver::Rect& r : left)
                subtract(r, hole, next);
            left.swap(next);
        }
        clip = bounds(left);
    }
    const HPS hps = gpi::create_ps(fb, window, clip);
    if (hps == NULLHANDLE)
        return NULLHANDLE;
    Paint paint{hwnd, clip, {}};
    for (const driver::Rect& hole : holes) {
        const driver::Rect under = intersect(hole, clip);
        if (under.empty())
            continue;
        KeptPixels& kept = paint.kept.emplace_back(KeptPixels{under, {}});
        for (int y = under.y; y < under.y + under.height; ++y)
            for (int x = under.x; x < under.x + under.width; ++x)
                kept.pixels.push_back(fb.at(x, y));
    }
    m_paints[hps] = std::move(paint);
    return hps;
}

void WindowManager::end_paint(HPS hps) {
    auto it = m_paints.find(hps);
    if (it == m_paints.end())
        return;
    const Paint paint = std::move(it->second);
    m_paints.erase(it);
    gpi::destroy_ps(hps);
    const Window* top = find(top_level(paint.hwnd));
    if (!top)
        return;
    driver::Framebuffer& fb = m_driver->framebuffer(top->surface);
    for (const KeptPixels& kept : paint.kept) {
        // A framebuffer that changed size meanwhile holds nothing of the paint.
        if (kept.rect.x + kept.rect.width > fb.width || kept.rect.y + kept.rect.height > fb.height)
            continue;
        auto from = kept.pixels.begin();
        for (int y = kept.rect.y; y < kept.rect.y + kept.rect.height; ++y)
            for (int x = kept.rect.x; x < kept.rect.x + kept.rect.width; ++x)
                fb.at(x, y) = *from++;
    }
    m_presenter.changed(top->surface, paint.dirty);
}

} // namespace pm::win
