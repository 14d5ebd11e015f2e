// The pixels a Wayland surface shows: buffers in shared memory that the compositor reads.
// A buffer the compositor still holds is never written; each buffer remembers which part of
// the picture changed since it was last shown, so that bringing it up to date copies only that.
#pragma once

#include "driver/driver.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_shm;

namespace pm::driver::wayland {

class ShmBuffer {
  public:
    // A buffer of width by height XRGB pixels; check valid() (shared memory may run out).
    ShmBuffer(wl_shm* shm, int width, int height);
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;
    ~ShmBuffer();

    bool valid() const { return m_buffer != nullptr; }
    bool busy() const { return m_busy; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    wl_buffer* buffer() const { return m_buffer; }

    // Copies what changed since this buffer was last current (and `dirty`) from the picture
    // and marks the buffer held by the compositor until it says otherwise.
    void bring_up_to_date(const Framebuffer& picture, const Rect& dirty);
    // Another buffer showed `dirty`: this one lacks it now.
    void missed(const Rect& dirty);

  private:
    static void released(void* data, wl_buffer* buffer);

    wl_buffer* m_buffer = nullptr;
    std::uint32_t* m_pixels = nullptr;
    std::size_t m_bytes = 0;
    int m_width = 0, m_height = 0;
    bool m_busy = false;
    Rect m_stale; // everything, at first
};

// The buffers of one surface: at least two, so that a new picture never waits for the
// compositor to let go of the last one.
class SurfaceBuffers {
  public:
    // A buffer of width by height (at least the picture's size: a buffer shown at a scale
    // measures whole units of the compositor) that the compositor does not hold, brought up
    // to date with `dirty`; null when shared memory cannot be had.
    ShmBuffer* next(wl_shm* shm, const Framebuffer& picture, const Rect& dirty, int width,
                    int height);
    void clear() { m_buffers.clear(); }
    std::size_t count() const { return m_buffers.size(); }

  private:
    std::vector<std::unique_ptr<ShmBuffer>> m_buffers;
};

} // namespace pm::driver::wayland
