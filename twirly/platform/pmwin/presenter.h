// When the host sees what the window manager painted: each surface collects the parts painted
// since its last present, and all of them are presented together once the program is idle, so
// that the host only ever shows complete pictures.
#pragma once

#include <map>

#include "driver/driver.h"

namespace pm::win {

class Presenter {
  public:
    explicit Presenter(driver::Driver& driver) : m_driver(driver) {}

    // `part` of the surface's framebuffer (device pixels) holds new pixels.
    void changed(driver::SurfaceId surface, const driver::Rect& part);
    // The host lost the surface's pixels: all of it goes out again.
    void exposed(driver::SurfaceId surface);
    // The surface is to be shown: with its next present, which is of the whole surface.
    void show(driver::SurfaceId surface);
    void hide(driver::SurfaceId surface);
    void forget(driver::SurfaceId surface);

    // For each surface with changes, oldest surface first: one present with the union of its
    // changes, and a surface waiting to be shown is shown right after it.
    void present_changes();

  private:
    struct State {
        driver::Rect changed; // empty when nothing changed since the last present
        bool waiting_to_show = false;
        bool whole = false; // the next present covers the whole surface
    };

    driver::Driver& m_driver;
    // Surface ids grow, so the map's order is the order of creation.
    std::map<driver::SurfaceId, State> m_surfaces;
};

} // namespace pm::win
