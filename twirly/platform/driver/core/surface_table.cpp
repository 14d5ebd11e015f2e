#include "driver/core/surface_table.h"

namespace pm::driver::core {

Framebuffer& no_framebuffer() {
    static Framebuffer none;
    none = Framebuffer{};
    return none;
}

void size_framebuffer(Framebuffer& framebuffer, int width, int height) {
    // Without pixels only the size is noted; made() allocates them later, zeroed.
    if (framebuffer.pixels.empty()) {
        framebuffer.width = width;
        framebuffer.height = height;
    } else if (framebuffer.width != width || framebuffer.height != height) {
        framebuffer.resize(width, height);
    }
}

Framebuffer& made(Framebuffer& framebuffer) {
    if (framebuffer.pixels.empty())
        framebuffer.resize(framebuffer.width, framebuffer.height);
    return framebuffer;
}

} // namespace pm::driver::core
