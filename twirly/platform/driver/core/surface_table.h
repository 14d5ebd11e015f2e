// The surfaces a driver has made, by id: what every driver keeps of its host windows, and the
// answers its calls give for an id that is gone.
#pragma once

#include <cstddef>
#include <map>

#include "driver/driver.h"

namespace pm::driver::core {

// The framebuffer for a surface that does not exist (one destroyed, or never made): empty,
// emptied again each time, so that whatever was painted into it last is gone.
Framebuffer& no_framebuffer();

// A surface's pixels are made when the window manager first paints it, at the size the
// surface has by then: pixels made for a size that changes before the first picture would be
// written over with zeros and dropped unused. `size_framebuffer` gives the surface its size,
// `made` its pixels at that size once they are wanted.
void size_framebuffer(Framebuffer& framebuffer, int width, int height);
Framebuffer& made(Framebuffer& framebuffer);

// `Surface` is the driver's own record of a surface, holding its `framebuffer`. Records stay
// where they are while they live, so that a host callback may point at one.
template <typename Surface> class SurfaceTable {
  public:
    // A new record under an id never given before.
    Surface& add(SurfaceId& id) {
        id = m_next_id++;
        return m_surfaces[id];
    }
    // Whether there was such a surface.
    bool remove(SurfaceId id) { return m_surfaces.erase(id) != 0; }
    template <typename Predicate> void remove_if(Predicate predicate) {
        std::erase_if(m_surfaces, [&](const auto& entry) { return predicate(entry.second); });
    }
    void clear() { m_surfaces.clear(); }

    Surface* find(SurfaceId id) {
        const auto found = m_surfaces.find(id);
        return found == m_surfaces.end() ? nullptr : &found->second;
    }
    const Surface* find(SurfaceId id) const {
        const auto found = m_surfaces.find(id);
        return found == m_surfaces.end() ? nullptr : &found->second;
    }
    bool contains(SurfaceId id) const { return m_surfaces.count(id) != 0; }
    Framebuffer& framebuffer(SurfaceId id) {
        Surface* surface = find(id);
        return surface ? surface->framebuffer : no_framebuffer();
    }

    // Oldest first.
    auto begin() { return m_surfaces.begin(); }
    auto end() { return m_surfaces.end(); }
    auto begin() const { return m_surfaces.begin(); }
    auto end() const { return m_surfaces.end(); }
    bool empty() const { return m_surfaces.empty(); }
    std::size_t size() const { return m_surfaces.size(); }

  private:
    std::map<SurfaceId, Surface> m_surfaces;
    SurfaceId m_next_id = 1;
};

} // namespace pm::driver::core
