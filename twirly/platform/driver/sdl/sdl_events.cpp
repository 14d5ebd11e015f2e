// Host events in the driver's terms, translated here and nowhere else.
#include <poll.h>

#include <cerrno>

#include "driver/sdl/sdl_keys.h"
#include "driver/sdl/sdl_window_driver.h"
#include "driver/sdl/utf8_decode.h"

namespace pm::driver::sdl {

bool SdlDriver::next_event(Event& event, bool wait) {
    for (;;) {
        if (lost()) {
            if (m_lost_reported)
                return false;
            // Whatever came before it no longer matters.
            m_lost_reported = true;
            m_pending.clear();
            event = Event{.type = EventType::display_lost, .detail = display_lost()};
            return true;
        }
        if (!m_pending.empty()) {
            event = m_pending.front();
            m_pending.pop_front();
            return true;
        }
        SDL_Event host{};
        bool polled = false;
        {
            const PumpingEvents pumping;
            polled = SDL_PollEvent(&host) != 0;
        }
        if (polled) {
            translate(host);
            continue;
        }
        if (!wait)
            return false;
        if (!lost() && !wait_for_host())
            m_pending.push_back(Event{.type = EventType::quit});
    }
}

// Waits in the X connection itself: SDL_WaitEvent would wait for ever on a broken one, which
// stays readable and yields nothing. No wake-ups while nothing happens; a signal (SIGINT,
// SIGTERM) ends the wait, and the next poll turns it into SDL's quit event.
bool SdlDriver::wait_for_host() {
    if (m_connection < 0)
        return SDL_WaitEvent(nullptr) != 0;
    pollfd connection{.fd = m_connection, .events = POLLIN, .revents = 0};
    if (poll(&connection, 1, -1) < 0 && errno != EINTR)
        return false;
    return true;
}

void SdlDriver::translate(const SDL_Event& host) {
    switch (host.type) {
    case SDL_QUIT:
        m_pending.push_back(Event{.type = EventType::quit});
        break;
    case SDL_WINDOWEVENT:
        translate_window_event(host.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        m_mods = translate_mods(host.key.keysym.mod);
        if (host.type == SDL_KEYDOWN)
            m_last_pressed = host.key.keysym.sym;
        const Key key = translate_key(host.key.keysym.sym, host.key.keysym.mod);
        if (key == Key::none)
            break;
        // Keys go out even without a surface of ours: the window manager routes them by its
        // own focus, not the host's.
        m_pending.push_back(Event{
            .type = host.type == SDL_KEYDOWN ? EventType::key_down : EventType::key_up,
            .surface = surface_of_window(host.key.windowID),
            .key = key,
            .mods = m_mods,
            .repeat = host.key.repeat != 0,
        });
        break;
    }
    case SDL_TEXTINPUT: {
        // The host still types the letter of Alt+F; that is a command, and the window manager
        // has it as a key already.
        const SurfaceId surface = surface_of_window(host.text.windowID);
        for (char32_t ch : decode_utf8(host.text.text)) {
            if (ch < 0x20 || ch == 0x7F || is_command_text(ch, m_last_pressed, m_mods))
                continue;
            m_pending.push_back(
                Event{.type = EventType::text, .surface = surface, .mods = m_mods, .ch = ch});
        }
        break;
    }
    case SDL_MOUSEMOTION:
        if (!m_motion_from_x11)
            push_motion(surface_of_window(host.motion.windowID), host.motion.x, host.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!m_x11_buttons)
            push_button(surface_of_window(host.button.windowID), host.button.x, host.button.y,
                        host.button.button, host.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_SYSWMEVENT:
        // SDL sends this before its own events for the same X event.
        m_motion_from_x11 = false;
        note_destroyed(host.syswm.msg);
        if (const auto dpi = x11_density_change(host.syswm.msg); dpi && *dpi != m_dpi) {
            m_dpi = *dpi;
            for (const auto& [id, surface] : m_surfaces)
                m_pending.push_back(Event{.type = EventType::density, .surface = id, .dpi = m_dpi});
        }
        if (x11_focus_left_program(host.syswm.msg, [this](unsigned long xwindow) {
                return surface_of_xwindow(xwindow) != no_surface;
            }))
            m_pending.push_back(Event{.type = EventType::deactivated});
        if (const auto button = x11_button(host.syswm.msg)) {
            push_button(surface_of_xwindow(button->xwindow), button->x, button->y, button->button,
                        button->pressed);
        } else if (const auto motion = x11_motion(host.syswm.msg)) {
            m_motion_from_x11 = true;
            push_motion(surface_of_xwindow(motion->xwindow), motion->x, motion->y);
        } else if (const auto expose = x11_expose(host.syswm.msg)) {
            push_expose(*expose);
        }
        break;
    default:
        break;
    }
}

void SdlDriver::push_motion(SurfaceId surface, int x, int y) {
    if (surface == no_surface)
        return;
    m_pending.push_back(
        Event{.type = EventType::pointer_move, .surface = surface, .x = x, .y = y, .mods = m_mods});
}

// Buttons 1 to 3 are left, middle and right in both SDL's numbering and X's.
void SdlDriver::push_button(SurfaceId surface, int x, int y, int button, bool pressed) {
    if (surface == no_surface || button < 1 || button > 3)
        return;
    m_pending.push_back(Event{
        .type = pressed ? EventType::pointer_down : EventType::pointer_up,
        .surface = surface,
        .x = x,
        .y = y,
        .button = button,
        .mods = m_mods,
    });
}

void SdlDriver::push_expose(const X11Expose& expose) {
    const SurfaceId id = surface_of_xwindow(expose.xwindow);
    const Surface* surface = find(id);
    // Serials grow by one per request and wrap; the difference tells which came first.
    if (!surface || static_cast<long>(expose.serial - surface->whole_picture_request) < 0)
        return;
    m_pending.push_back(Event{.type = EventType::exposed, .surface = id});
}

void SdlDriver::translate_window_event(const SDL_WindowEvent& host) {
    const SurfaceId id = surface_of_window(host.windowID);
    Surface* surface = find(id);
    if (!surface)
        return;
    switch (host.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // A pull-down is closed by its menu, never by the host.
        if (surface->kind != SurfaceKind::popup)
            m_pending.push_back(Event{.type = EventType::close_request, .surface = id});
        break;
    case SDL_WINDOWEVENT_MOVED:
        m_pending.push_back(
            Event{.type = EventType::moved, .surface = id, .x = host.data1, .y = host.data2});
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (!m_x11_exposes)
            m_pending.push_back(Event{.type = EventType::exposed, .surface = id});
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // Only a frame's size is the host's to change. The window's size now, not the
        // event's: a later resize may already be on its way.
        if (surface->kind != SurfaceKind::frame)
            break;
        int width = 0, height = 0;
        SDL_GetWindowSize(surface->window.get(), &width, &height);
        Framebuffer& framebuffer = surface->framebuffer;
        if (width == framebuffer.width && height == framebuffer.height)
            break;
        framebuffer.resize(width, height);
        m_pending.push_back(
            Event{.type = EventType::resized, .surface = id, .width = width, .height = height});
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m_mods = translate_mods(SDL_GetModState());
        break;
    default:
        break;
    }
}

} // namespace pm::driver::sdl
