// A framebuffer with one presentation space over part of it, read back in window pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "pmgpi/presentation_space.h"

namespace pm::gpi::testing {

inline constexpr std::uint32_t untouched = 0x123456;

class Canvas {
  public:
    // Sizes in window pixels; the framebuffer has a margin of `margin` window pixels around
    // the window so that drawing outside it shows.
    Canvas(int width, int height, int margin = 3)
        : m_window{margin * scale, margin * scale, width * scale, height * scale} {
        m_fb.resize((width + 2 * margin) * scale, (height + 2 * margin) * scale);
        std::fill(m_fb.pixels.begin(), m_fb.pixels.end(), untouched);
        open(m_window);
    }
    ~Canvas() { destroy_ps(m_hps); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Reopens the presentation space clipped to `clip`, given in window pixels.
    void clip_to(int x, int y, int width, int height) {
        const int bottom = m_window.y + m_window.height;
        clip_to_device(
            {m_window.x + x * scale, bottom - (y + height) * scale, width * scale, height * scale});
    }
    // Reopens the presentation space clipped to `clip`, given in device pixels.
    void clip_to_device(const driver::Rect& clip) {
        destroy_ps(m_hps);
        open(clip);
    }

    HPS hps() const { return m_hps; }
    driver::Framebuffer& framebuffer() { return m_fb; }
    const driver::Rect& window() const { return m_window; }

    // The colour of window pixel (x, y), which may lie outside the window within the margin;
    // every device pixel of its block must agree.
    std::uint32_t at(int x, int y) const {
        const int left = m_window.x + x * scale;
        const int top = m_window.y + m_window.height - (y + 1) * scale;
        const std::uint32_t colour = m_fb.at(left, top);
        for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx)
                EXPECT_EQ(m_fb.at(left + dx, top + dy), colour) << "block of " << x << "," << y;
        }
        return colour;
    }

    // Whether any device pixel of window pixel (x, y)'s block has changed; text is drawn at
    // the device resolution, so its blocks need not be uniform.
    bool touched(int x, int y) const {
        return any_of(x, y, [](std::uint32_t c) { return c != untouched; });
    }
    bool has(int x, int y, std::uint32_t colour) const {
        return any_of(x, y, [colour](std::uint32_t c) { return c == colour; });
    }

  private:
    template <typename Test> bool any_of(int x, int y, Test test) const {
        const int left = m_window.x + x * scale;
        const int top = m_window.y + m_window.height - (y + 1) * scale;
        for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
                if (test(m_fb.at(left + dx, top + dy)))
                    return true;
            }
        }
        return false;
    }

    void open(const driver::Rect& clip) { m_hps = create_ps(m_fb, m_window, clip); }

    driver::Framebuffer m_fb;
    driver::Rect m_window;
    HPS m_hps = NULLHANDLE;
};

} // namespace pm::gpi::testing
