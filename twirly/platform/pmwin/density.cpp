// The desktop's density: the font and the theme follow it, and when it changes every window
// keeps its size on the screen, while dialogs are laid out again from what they are made of.
#include <cassert>
#include <cstdint>
#include <vector>

#include "pmgpi/text_metrics.h"
#include "pmwin/theme.h"
#include "pmwin/window_manager.h"

namespace pm::win {

namespace {

LONG rescaled(LONG length, int from_dpi, int to_dpi) {
    const std::int64_t scaled = (std::int64_t{length} * to_dpi + from_dpi / 2) / from_dpi;
    return static_cast<LONG>(scaled);
}

// Every window of the tree, parents before their children.
void collect(WindowManager& wm, HWND hwnd, std::vector<HWND>& windows) {
    windows.push_back(hwnd);
    if (const Window* w = wm.find(hwnd))
        for (HWND child : std::vector<HWND>(w->children))
            collect(wm, child, windows);
}

// Every window of every tree, parents first, each told to lay out again what it lays out
// from the font or the theme.
std::vector<HWND> tell_every_window(WindowManager& wm, std::vector<HWND> top_levels) {
    std::vector<HWND> windows;
    for (HWND top : top_levels)
        collect(wm, top, windows);
    for (HWND hwnd : windows)
        if (wm.find(hwnd))
            wm.send(hwnd, PMM_DENSITYCHANGED, MPVOID, MPVOID);
    return windows;
}

} // namespace

void WindowManager::set_density(int dpi) {
    assert(dpi > 0 && "set_density: a density is positive");
    const int old_dpi = m_dpi;
    if (dpi == old_dpi)
        return;
    m_dpi = dpi;
    theme::set_dots_per_inch(dpi);
    gpi::set_font_dpi(dpi);
    if (old_dpi == 0)
        return;

    const std::vector<HWND> windows = tell_every_window(*this, m_top_levels);
    // Children first, so that a parent that lays out its children on WM_SIZE (the frame) has
    // the last word.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Window* w = find(*it);
        if (!w)
            continue;
        const Window::Placement p = w->placed;
        assert(p.dpi > 0 && "set_density: every window was placed at a known density");
        const LONG cx = rescaled(p.cx, p.dpi, dpi), cy = rescaled(p.cy, p.dpi, dpi);
        if (w->parent == HWND_DESKTOP) {
            // The top-left corner stays where it is on the screen.
            place(*it, w->x, w->y + w->cy - cy, cx, cy, Origin::density);
        } else {
            place(*it, rescaled(p.x, p.dpi, dpi), rescaled(p.y, p.dpi, dpi), cx, cy,
                  Origin::density);
        }
    }
    for (HWND top : std::vector<HWND>(m_top_levels))
        invalidate(top, nullptr);
}

} // namespace pm::win
