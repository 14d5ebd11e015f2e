/*
 * Supplies a surface with shared memory buffers and copies into each only the pixels it lacks.
 * SurfaceBuffers::next picks a buffer that is not busy or makes one, adds the new change to what
 * the others have missed, then fills the chosen one and marks it busy. The compositor's release
 * event clears that mark, so buffers come back into use only while the Wayland connection's events
 * are being dispatched.
 */
#include "driver/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <wayland-client.h>

namespace pm::driver::wayland {

// Each early return leaves m_buffer null, which is how valid() reports failure. The whole area
// starts stale, so the first use copies everything.
ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height)
    : m_width(width), m_height(height), m_stale{0, 0, width, height} {
    const int stride = width * 4;
    m_bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("twirly-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return;
    void* memory = MAP_FAILED;
    // A new memfd has length 0; it must be sized before the mapping is touched, or access would
    // raise SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(m_bytes)) == 0)
        memory = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return;
    }
    m_pixels = static_cast<std::uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(m_bytes));
    m_buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive and the mapping outlives the descriptor, so both
    // handles can go at once.
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener = {.release = &ShmBuffer::released};
    // The listener keeps a raw `this`, so the object must stay at one address; SurfaceBuffers
    // holds it by unique_ptr for that.
    wl_buffer_add_listener(m_buffer, &listener, this);
}

ShmBuffer::~ShmBuffer() {
    if (m_buffer)
        wl_buffer_destroy(m_buffer);
    if (m_pixels)
        munmap(m_pixels, m_bytes);
}

void ShmBuffer::released(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->m_busy = false;
}

// Adds to the stale area rather than replacing it, since a buffer may miss several pictures before
// its next turn.
void ShmBuffer::missed(const Rect& dirty) {
    m_stale = unite(m_stale, dirty);
}

void ShmBuffer::bring_up_to_date(const Framebuffer& picture, const Rect& dirty) {
    const Rect copy = intersect(unite(m_stale, dirty), Rect{0, 0, std::min(m_width, picture.width),
                                                            std::min(m_height, picture.height)});
    for (int y = copy.y; y < copy.y + copy.height && !copy.empty(); ++y)
        std::memcpy(m_pixels + static_cast<std::size_t>(y) * m_width + copy.x,
                    picture.pixels.data() + static_cast<std::size_t>(y) * picture.width + copy.x,
                    static_cast<std::size_t>(copy.width) * 4);
    // A buffer larger than the picture (rounded up to the scale) repeats its last column and
    // row, so that the edge looks as the picture's own edge.
    if (!copy.empty() && picture.width > 0 && picture.height > 0) {
        // With a picture 101 wide in a buffer of 102, column 101 takes the pixel of column 100. If
        // the copy did not reach the last column, the repeated pixels are still right.
        if (copy.x + copy.width == picture.width)
            for (int y = copy.y; y < copy.y + copy.height; ++y) {
                std::uint32_t* row = m_pixels + static_cast<std::size_t>(y) * m_width;
                std::fill(row + picture.width, row + m_width, row[picture.width - 1]);
            }
        // Copies whole buffer rows, so it must follow the column fill for the corner to be right
        // as well.
        if (copy.y + copy.height == picture.height)
            for (int y = picture.height; y < m_height; ++y)
                std::memcpy(m_pixels + static_cast<std::size_t>(y) * m_width,
                            m_pixels + static_cast<std::size_t>(picture.height - 1) * m_width,
                            static_cast<std::size_t>(m_width) * 4);
    }
    m_stale = Rect{};
    // Only a release event clears this, so a buffer that is returned but never committed to a
    // surface stays busy.
    m_busy = true;
}

ShmBuffer* SurfaceBuffers::next(wl_shm* shm, const Framebuffer& picture, const Rect& dirty,
                                int width, int height) {
    assert(width >= picture.width && height >= picture.height &&
           "SurfaceBuffers::next: a buffer holds the whole picture");
    // Buffers of an older size are of no more use.
    std::erase_if(m_buffers, [&](const auto& buffer) {
        return buffer->width() != width || buffer->height() != height;
    });
    ShmBuffer* chosen = nullptr;
    for (auto& buffer : m_buffers)
        if (!buffer->busy()) {
            chosen = buffer.get();
            break;
        }
    // There is no upper limit: while the compositor holds every buffer, each call adds another.
    if (!chosen) {
        auto fresh = std::make_unique<ShmBuffer>(shm, width, height);
        if (!fresh->valid())
            return nullptr;
        chosen = fresh.get();
        m_buffers.push_back(std::move(fresh));
    }
    // Busy buffers are told too. If A showed picture 1 and B picture 2, A has missed B's change,
    // and on picture 3 it copies that change together with the new one.
    for (auto& buffer : m_buffers)
        if (buffer.get() != chosen)
            buffer->missed(dirty);
    chosen->bring_up_to_date(picture, dirty);
    return chosen;
}

} // namespace pm::driver::wayland
