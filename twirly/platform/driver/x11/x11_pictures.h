// Pictures to the X server: through a segment of shared memory where the server offers
// MIT-SHM and can attach it (a local server), else as core PutImage requests, in strips that
// each fit the server's largest request.
#pragma once

#include "driver/driver.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace pm::driver::x11 {

// The pieces of `part` (rows of it, or pieces of a row where a row alone is too long) that
// each go in one PutImage request of at most `max_request_bytes`, 32-bit pixels.
std::vector<Rect> put_image_strips(const Rect& part, std::size_t max_request_bytes);

// One segment of shared memory that the server has attached, for one surface's pixels.
class SharedPixels {
  public:
    SharedPixels() = default;
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;
    ~SharedPixels() { release(); }

    // A segment of `bytes`, attached by the server; false when it cannot be had (the server
    // is remote, or out of segments), and the surface goes on with PutImage.
    bool make(xcb_connection_t* connection, std::size_t bytes);
    // Detaches it; `server_gone`: nothing more goes to the server.
    void release(bool server_gone = false);

    bool made() const { return m_address != nullptr; }
    std::size_t size() const { return m_size; }
    std::uint32_t* pixels() const { return static_cast<std::uint32_t*>(m_address); }
    xcb_shm_seg_t segment() const { return m_segment; }

  private:
    xcb_connection_t* m_connection = nullptr;
    xcb_shm_seg_t m_segment = 0;
    void* m_address = nullptr;
    std::size_t m_size = 0;
};

} // namespace pm::driver::x11
