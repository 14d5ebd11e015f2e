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
#include <memory>

#include <wayland-client.h>

#include "xdg-shell-client.h"

namespace {

// Gives back a protocol object, so that the client ends with nothing of the library's left
// allocated.
struct Release {
    void operator()(wl_display* p) const { wl_display_disconnect(p); }
    void operator()(wl_registry* p) const { wl_registry_destroy(p); }
    void operator()(wl_compositor* p) const { wl_compositor_destroy(p); }
    void operator()(wl_shm* p) const { wl_shm_destroy(p); }
    void operator()(xdg_wm_base* p) const { xdg_wm_base_destroy(p); }
    void operator()(wl_surface* p) const { wl_surface_destroy(p); }
    void operator()(xdg_surface* p) const { xdg_surface_destroy(p); }
    void operator()(xdg_toplevel* p) const { xdg_toplevel_destroy(p); }
    void operator()(wl_buffer* p) const { wl_buffer_destroy(p); }
};
// The pointer's type picks the overload of Release. A null pointer is not handed to it, so a
// Client whose globals were not all found can still be destroyed.
template <typename T> using Owned = std::unique_ptr<T, Release>;

// Members in the order they are made, so that each goes before what it was made from.
struct Client {
    Owned<wl_compositor> compositor;
    Owned<wl_shm> shm;
    Owned<xdg_wm_base> wm_base;
    Owned<wl_buffer> buffer;
    Owned<wl_surface> surface;
    Owned<xdg_surface> xdg;
    Owned<xdg_toplevel> toplevel;
    // Set by toplevel_close from inside wl_display_dispatch and tested by main's loop between two
    // dispatches, on the same thread.
    bool closed = false;
};

// The size is fixed: toplevel_configure ignores what the compositor suggests, and the buffer, its
// stride and the damage all follow from these two.
constexpr int width = 640, height = 501;

// Called for each global announced, first during main's roundtrip. It keeps the three that are
// needed and passes over the rest; a member whose global never comes stays null. The compositor is
// bound at version 4 because configure calls damage_buffer, which surfaces have from that version
// on.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    auto* c = static_cast<Client*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        c->compositor.reset(static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4)));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        c->shm.reset(static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        c->wm_base.reset(
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1)));
}
void global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registry_listener = {global, global_remove};

// The serial must go back unchanged; a client that leaves pings unanswered can be taken for hung.
void ping(void*, xdg_wm_base* wm_base, std::uint32_t serial) {
    xdg_wm_base_pong(wm_base, serial);
}
const xdg_wm_base_listener wm_base_listener = {ping};

// The acknowledgement goes before the commit, which is what applies it. The first call shows the
// picture and later ones attach the same buffer again; its pixels are not written after
// grey_buffer, so no release is waited for.
void configure(void* data, xdg_surface* xdg, std::uint32_t serial) {
    auto* c = static_cast<Client*>(data);
    xdg_surface_ack_configure(xdg, serial);
    wl_surface_attach(c->surface.get(), c->buffer.get(), 0, 0);
    wl_surface_damage_buffer(c->surface.get(), 0, 0, width, height);
    wl_surface_commit(c->surface.get());
}
const xdg_surface_listener surface_listener = {configure};

void toplevel_configure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void toplevel_close(void* data, xdg_toplevel*) {
    static_cast<Client*>(data)->closed = true;
}
// The toplevel inherits version 1 from xdg_wm_base, and this event and the next belong to later
// versions; the two functions only fill the listener's places.
void toplevel_bounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close,
                                                 toplevel_bounds, toplevel_capabilities};

// One row is 640 * 4 = 2560 bytes, so the whole picture takes 2560 * 501 = 1282560 bytes of a
// memory file shared with the compositor.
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
    // The mapping served only to fill the picture; the contents stay in the memory file.
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when it
    // queued create_pool, so both can go before the request is sent.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

} // namespace

int main() {
    // Declared before the Client and the registry so that it is destroyed after them: their
    // objects need the display to be given back.
    const Owned<wl_display> connection(wl_display_connect(nullptr));
    wl_display* display = connection.get();
    if (!display) {
        std::fprintf(stderr, "minimal_wayland: no Wayland display\n");
        return 1;
    }
    Client c;
    const Owned<wl_registry> registry(wl_display_get_registry(display));
    wl_registry_add_listener(registry.get(), &registry_listener, &c);
    // Blocks until the compositor has answered everything sent so far, so the globals have been
    // through the listener by the time they are tested. The listener must be set before this.
    wl_display_roundtrip(display);
    if (!c.compositor || !c.shm || !c.wm_base) {
        std::fprintf(stderr, "minimal_wayland: the compositor lacks wl_shm or xdg-shell\n");
        return 1;
    }
    xdg_wm_base_add_listener(c.wm_base.get(), &wm_base_listener, &c);
    c.buffer.reset(grey_buffer(c.shm.get()));
    c.surface.reset(wl_compositor_create_surface(c.compositor.get()));
    c.xdg.reset(xdg_wm_base_get_xdg_surface(c.wm_base.get(), c.surface.get()));
    xdg_surface_add_listener(c.xdg.get(), &surface_listener, &c);
    c.toplevel.reset(xdg_surface_get_toplevel(c.xdg.get()));
    xdg_toplevel_add_listener(c.toplevel.get(), &toplevel_listener, &c);
    xdg_toplevel_set_title(c.toplevel.get(), "minimal-wayland");
    xdg_toplevel_set_app_id(c.toplevel.get(), "minimal-wayland");
    // A commit without a buffer: it asks for the first configure, before which xdg-shell forbids
    // attaching one.
    wl_surface_commit(c.surface.get());
    // Dispatch also sends the queued requests, so neither the commit above nor those made in
    // configure need a flush. It returns -1 when the connection is lost.
    while (!c.closed && wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
