/*
 * Keeps, per surface, what its next present must cover, in one map that the notifying methods fill
 * and present_changes() drains. A State at its defaults means nothing is due, so presenting and
 * hiding both reset the entry, and only forget() removes it.
 */
#include "pmwin/presenter.h"

#include <algorithm>

namespace pm::win {

void Presenter::changed(driver::SurfaceId surface, const driver::Rect& part) {
    if (surface == driver::no_surface || part.empty())
        return;
    State& state = m_surfaces[surface];
    state.changed = driver::unite(state.changed, part);
}

void Presenter::exposed(driver::SurfaceId surface) {
    if (surface != driver::no_surface)
        m_surfaces[surface].whole = true;
}

void Presenter::show(driver::SurfaceId surface) {
    if (surface == driver::no_surface)
        return;
    State& state = m_surfaces[surface];
    state.waiting_to_show = true;
    state.whole = true;
}

void Presenter::hide(driver::SurfaceId surface) {
    if (surface == driver::no_surface)
        return;
    // Drops a show still waiting too; otherwise the next present_changes() would bring the hidden
    // surface back.
    m_surfaces[surface] = State{};
    m_driver.show_surface(surface, false);
}

void Presenter::forget(driver::SurfaceId surface) {
    m_surfaces.erase(surface);
}

void Presenter::present_changes() {
    for (auto& [surface, state] : m_surfaces) {
        if (!state.whole && state.changed.empty())
            continue;
        driver::Rect part = state.changed;
        if (state.whole) {
            const driver::Framebuffer& framebuffer = m_driver.framebuffer(surface);
            part = driver::Rect{0, 0, framebuffer.width, framebuffer.height};
        }
        const bool show = state.waiting_to_show;
        // Reset only after part and show are copied out, and before the driver is called.
        state = State{};
        m_driver.present(surface, part);
        if (show)
            m_driver.show_surface(surface, true);
    }
}

} // namespace pm::win
