// The yardstick for start-up on Wayland: the least a client does to show one window of 640 by
// 501 pixels (twirly's frame at scale 1) filled with one colour: the globals, an xdg_toplevel, one
// wl_shm buffer after the first configure. It runs until SIGTERM or the compositor closes the
// window.
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <wayland-client.h>

#include "xdg-shell-client.h"

namespace {

struct Client {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdg = nullptr;
    wl_buffer* buffer = nullptr;
    bool closed = false;
};

constexpr int width = 640, height = 501;

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    auto* c = static_cast<Client*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        c->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        c->wm_base =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registry_listener = {global, global_remove};

void ping(void*, xdg_wm_base* wm_base, std::uint32_t serial) {
    xdg_wm_base_pong(wm_base, serial);
}
const xdg_wm_base_listener wm_base_listener = {ping};

void configure(void* data, xdg_surface* xdg, std::uint32_t serial) {
    auto* c = static_cast<Client*>(data);
    xdg_surface_ack_configure(xdg, serial);
    wl_surface_attach(c->surface, c->buffer, 0, 0);
    wl_surface_damage_buffer(c->surface, 0, 0, width, height);
    wl_surface_commit(c->surface);
}
const xdg_surface_listener surface_listener = {configure};

void toplevel_configure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void toplevel_close(void* data, xdg_toplevel*) {
    static_cast<Client*>(data)->closed = true;
}
void toplevel_bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close,
                                                 toplevel_bounds, toplevel_capabilities};

wl_buffer* grey_buffer(wl_shm* shm) {
    const int stride = width * 4, size = stride * height;
    const int fd = memfd_create("minimal-wayland", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return nullptr;
    auto* p = static_cast<std::uint32_t*>(pixels);
    for (int i = 0; i < width * height; ++i)
        p[i] = 0xCCCCCC;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "minimal_wayland: no Wayland display\n");
        return 1;
    }
    Client c;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &c);
    wl_display_roundtrip(display);
    if (!c.compositor || !c.shm || !c.wm_base) {
        std::fprintf(stderr, "minimal_wayland: the compositor lacks wl_shm or xdg-shell\n");
        return 1;
    }
    xdg_wm_base_add_listener(c.wm_base, &wm_base_listener, &c);
    c.buffer = grey_buffer(c.shm);
    c.surface = wl_compositor_create_surface(c.compositor);
    c.xdg = xdg_wm_base_get_xdg_surface(c.wm_base, c.surface);
    xdg_surface_add_listener(c.xdg, &surface_listener, &c);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(c.xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, &c);
    xdg_toplevel_set_title(toplevel, "minimal-wayland");
    xdg_toplevel_set_app_id(toplevel, "minimal-wayland");
    wl_surface_commit(c.surface);
    while (!c.closed && wl_display_dispatch(display) >= 0) {
    }
    wl_display_disconnect(display);
    return 0;
}
