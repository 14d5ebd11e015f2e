#include "driver/wayland/wayland_driver.h"
#include "driver/wayland/wayland_state.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pm::driver {

namespace {

core::OneAtATime g_wayland_drivers{"the Wayland display driver"};

std::string display_name() {
    // An empty variable counts as unset here. The result only words error messages; connect()
    // passes null and lets libwayland look up the display itself.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

using wayland::WaylandDriver;

} // namespace

// The registry's and the seat's events, into the driver's handlers.
struct wayland::RegistryEvents {
    static void global_added(void* data, wl_registry* registry, std::uint32_t name,
                             const char* interface, std::uint32_t version) {
        static_cast<WaylandDriver*>(data)->on_global(registry, name, interface, version);
    }
    static void global_removed(void* data, wl_registry*, std::uint32_t name) {
        static_cast<WaylandDriver*>(data)->on_global_removed(name);
    }
    static void seat_capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
        static_cast<WaylandDriver*>(data)->on_seat_capabilities(capabilities);
    }
};

namespace {

const wl_registry_listener registry_listener = {.global = wayland::RegistryEvents::global_added,
                                                .global_remove =
                                                    wayland::RegistryEvents::global_removed};

// A compositor may take a client that leaves pings unanswered for hung. The answer is queued
// during dispatch, so it depends on pump() being called regularly.
void ping(void*, xdg_wm_base* wm_base, std::uint32_t serial) {
    xdg_wm_base_pong(wm_base, serial);
}

const xdg_wm_base_listener wm_base_listener = {.ping = ping};

void seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener seat_listener = {.capabilities = wayland::RegistryEvents::seat_capabilities,
                                        .name = seat_name};

// The library writes what goes wrong on the connection to standard error itself; the driver
// reports the loss in its own one line, which carries the library's last word instead.
std::string& library_message() {
    static std::string message;
    return message;
}

void keep_library_message(const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string& message = library_message();
    message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
}

// Binds the lower of the two versions. Asking for more than is offered is a protocol error, and
// going above `wanted` could bring events the listeners have no slot for: offered 9 and wanted 5
// gives 5, offered 3 and wanted 5 gives 3. The cast is unchecked, so T must be the type `iface`
// describes.
template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& iface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &iface, std::min(offered, wanted)));
}

} // namespace

std::unique_ptr<Driver> make_wayland_driver(std::string& error) {
    if (!g_wayland_drivers.available(error))
        return nullptr;
    auto driver = std::make_unique<WaylandDriver>();
    if (!driver->connect(error))
        return nullptr;
    return driver;
}

namespace wayland {

// The display is open once the compositor has answered the program's first roundtrip (it has
// listed its globals), as an X display is once its server has answered the set-up: a socket
// that accepts a connection is not yet a compositor that serves it (one stopped or starting
// accepts too), and a user who never had a word from it was never given the display. A
// failure before that point is a display that cannot be opened; a loss after it, in the rest
// of start-up too, is a display lost, which the driver reports as its first event (its calls
// doing nothing), as it would at any later moment.
bool WaylandDriver::connect(std::string& error) {
    const std::string where = "Wayland display \"" + display_name() + "\"";
    wl_log_set_handler_client(keep_library_message);
    m_display.reset(wl_display_connect(nullptr));
    if (!m_display) {
        error = where + ": " + std::strerror(errno);
        return false;
    }
    m_registry.reset(wl_display_get_registry(m_display.get()));
    wl_registry_add_listener(m_registry.get(), &registry_listener, this);
    if (wl_display_roundtrip(m_display.get()) < 0) {
        error = where + ": " + std::strerror(wl_display_get_error(m_display.get()));
        return false;
    }
    if (!m_compositor || !m_shm || !m_wm_base) {
        error = where + ": the compositor offers no " +
                (!m_compositor ? "wl_compositor"
                 : !m_shm      ? "wl_shm"
                               : "xdg_wm_base");
        return false;
    }
    // What the bound globals announce at once: the output's mode, the seat.
    if (wl_display_roundtrip(m_display.get()) < 0) {
        connection_failed();
        m_open.take(g_wayland_drivers);
        return true;
    }
    m_selections.attach(m_seat.get());
    // A fractional scale can only be shown through a viewport.
    if (!m_viewporter)
        m_fractional_scales.reset();
    m_xkb.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));

    const bool signals_open = m_quit_signals.open();
    m_repeat_fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (!signals_open || m_repeat_fd < 0) {
        error = where + ": " + std::strerror(errno);
        return false;
    }
    m_open.take(g_wayland_drivers);
    return true;
}

WaylandDriver::~WaylandDriver() {
    // A pop-up goes before the window it belongs to.
    m_surfaces.remove_if([](const Surface& surface) { return surface.popup != nullptr; });
    m_surfaces.clear();
    if (m_display && !lost())
        wl_display_flush(m_display.get());
    if (m_repeat_fd >= 0)
        close(m_repeat_fd);
}

void WaylandDriver::on_global(wl_registry* registry, std::uint32_t name, const char* interface,
                              std::uint32_t version) {
    const std::string_view iface = interface;
    if (iface == wl_compositor_interface.name) {
        // Version 4 for damage in buffer coordinates.
        m_compositor.reset(
            bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4));
    } else if (iface == wl_shm_interface.name) {
        m_shm.reset(bind<wl_shm>(registry, name, wl_shm_interface, version, 1));
    } else if (iface == xdg_wm_base_interface.name) {
        m_wm_base.reset(bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 2));
        xdg_wm_base_add_listener(m_wm_base.get(), &wm_base_listener, this);
    } else if (iface == zxdg_decoration_manager_v1_interface.name) {
        m_decorations.reset(bind<zxdg_decoration_manager_v1>(
            registry, name, zxdg_decoration_manager_v1_interface, version, 1));
    } else if (iface == wl_seat_interface.name && !m_seat) {
        // Version 4 for the keyboard's repeat information.
        m_seat.reset(bind<wl_seat>(registry, name, wl_seat_interface, version, 5));
        wl_seat_add_listener(m_seat.get(), &seat_listener, this);
    } else if (iface == wl_output_interface.name) {
        add_output(registry, name, version);
    } else if (iface == wp_viewporter_interface.name) {
        m_viewporter.reset(
            bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1));
    } else if (iface == wp_fractional_scale_manager_v1_interface.name) {
        m_fractional_scales.reset(bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1));
    } else {
        m_selections.bind(registry, name, iface, version);
    }
}

void WaylandDriver::offer_text(Selection selection, std::string_view utf8) {
    if (!lost())
        m_selections.offer(selection, utf8, m_input_serial);
}

void WaylandDriver::request_text(Selection selection) {
    if (!lost())
        m_selections.request(selection);
}

bool WaylandDriver::next_event(Event& event, bool wait) {
    for (;;) {
        // A lost display is reported once; whatever came before it no longer matters.
        if (m_events.pop(event)) {
            // The size the window manager hears of is the surface's size from here on; one it
            // gave in between (its own rescaling on a change of density) gives way to it.
            const bool sized = event.type == EventType::resized ||
                               (event.type == EventType::decorations && event.width > 0);
            if (sized)
                if (Surface* surface = find(event.surface))
                    resize(*surface, event.width, event.height);
            return true;
        }
        if (lost())
            return false;
        pump(wait ? -1 : 0);
        if (!wait && m_events.empty() && !lost())
            return false;
    }
}

void WaylandDriver::pump(int timeout_ms) {
    wl_display* display = m_display.get();
    while (wl_display_prepare_read(display) != 0)
        if (!dispatch_read())
            return connection_failed();
    // Requests go out before the wait; a full socket is waited on like the compositor's
    // answer.
    bool unsent = false;
    if (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(display);
            return connection_failed();
        }
        unsent = true;
    }
    std::vector<pollfd> fds = {
        {wl_display_get_fd(display), static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)), 0},
        {m_quit_signals.fd(), POLLIN, 0},
        {m_repeat_fd, POLLIN, 0},
        {m_selections.reading_fd(), POLLIN, 0}, // none (-1) when no text is on its way
    };
    const int reading_ms = m_selections.reading_wait_ms();
    if (reading_ms >= 0 && (timeout_ms < 0 || reading_ms < timeout_ms))
        timeout_ms = reading_ms;
    const int wait_ms = watches().prepare(fds, timeout_ms);
    if (poll(fds.data(), fds.size(), wait_ms) < 0) {
        wl_display_cancel_read(display);
        return;
    }
    if (watches().dispatch(fds.data() + 4))
        push(Event{.type = EventType::woken});
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
        if (wl_display_read_events(display) < 0)
            return connection_failed();
    } else {
        wl_display_cancel_read(display);
    }
    if (!dispatch_read())
        return connection_failed();
    if (m_keyboard.left) {
        m_keyboard.left = false;
        if (m_keyboard.focus == no_surface) {
            m_keyboard.away = true;
            push(Event{.type = EventType::deactivated});
        }
    }

    if (fds[1].revents & POLLIN)
        for (int n = m_quit_signals.take(); n > 0; --n)
            push(Event{.type = EventType::quit});
    if (fds[3].fd >= 0 && (fds[3].revents & (POLLIN | POLLHUP | POLLERR)))
        m_selections.read_some();
    m_selections.give_up_reading();
    if (fds[2].revents & POLLIN) {
        std::uint64_t expirations = 0;
        if (read(m_repeat_fd, &expirations, sizeof expirations) ==
            static_cast<ssize_t>(sizeof expirations))
            for (std::uint64_t i = 0; i < std::min<std::uint64_t>(expirations, 8); ++i)
                push_repeat();
    }
}

bool WaylandDriver::dispatch_read() {
    return wl_display_dispatch_pending(m_display.get()) >= 0 && settle_popups();
}

bool WaylandDriver::read_arrived() {
    wl_display* display = m_display.get();
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0)
            return false;
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display) < 0)
            return false;
    } else {
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

void WaylandDriver::connection_failed() {
    wl_display* display = m_display.get();
    const int error = wl_display_get_error(display);
    if (error == EPROTO) {
        const wl_interface* iface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display, &iface, &id);
        std::string why = "the Wayland compositor reported protocol error " + std::to_string(code) +
                          " on " + (iface ? iface->name : "an object") + " " + std::to_string(id);
        if (!library_message().empty())
            why += " (" + library_message() + ")";
        m_events.lose(std::move(why));
    } else {
        m_events.lose(std::string("the connection to the Wayland compositor broke: ") +
                      std::strerror(error ? error : EPIPE));
    }
}

// A linear search by pointer. libwayland passes null for a surface the client has already
// destroyed; that gives no_surface.
SurfaceId WaylandDriver::surface_of(wl_surface* surface) const {
    for (const auto& [id, s] : m_surfaces)
        if (surface && s.surface.get() == surface)
            return id;
    return no_surface;
}

} // namespace wayland
} // namespace pm::driver
