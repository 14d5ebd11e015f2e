// A framebuffer with one presentation space over part of it, read back in window pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "pmgpi/device_mapping.h"
#include "pmgpi/presentation_space.h"

namespace pm::gpi::testing {

inline constexpr std::uint32_t untouched = 0x123456;

class Canvas {
  public:
    // Sizes in window pixels; the framebuffer has a margin of `margin` pixels around the
    // window so that drawing outside it shows.
    Canvas(int width, int height, int margin = 3) : m_window{margin, margin, width, height} {
        m_fb.resize(width + 2 * margin, height + 2 * margin);
        std::fill(m_fb.pixels.begin(), m_fb.pixels.end(), untouched);
        open(m_window);
    }
    ~Canvas() { destroy_ps(m_hps); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Reopens the presentation space clipped to `clip`, given in window pixels.
    void clip_to(int x, int y, int width, int height) {
        driver::Rect clip = to_device_rect(RECTL{x, y, x + width, y + height}, m_window.height);
        clip.x += m_window.x;
        clip.y += m_window.y;
        clip_to_device(clip);
    }
    // Reopens the presentation space clipped to `clip`, given in device pixels.
    void clip_to_device(const driver::Rect& clip) {
        destroy_ps(m_hps);
        open(clip);
    }

    HPS hps() const { return m_hps; }
    driver::Framebuffer& framebuffer() { return m_fb; }
    const driver::Rect& window() const { return m_window; }

    // The colour of window pixel (x, y), which may lie outside the window within the margin.
    std::uint32_t at(int x, int y) const {
        const DevicePoint d = to_device_point(m_window, x, y);
        return m_fb.at(static_cast<int>(d.x), static_cast<int>(d.y));
    }
    bool touched(int x, int y) const { return at(x, y) != untouched; }
    bool has(int x, int y, std::uint32_t colour) const { return at(x, y) == colour; }

  private:
    void open(const driver::Rect& clip) { m_hps = create_ps(m_fb, m_window, clip); }

    driver::Framebuffer m_fb;
    driver::Rect m_window;
    HPS m_hps = NULLHANDLE;
};

} // namespace pm::gpi::testing
