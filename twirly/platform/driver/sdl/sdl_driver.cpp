#include "driver/sdl/sdl_driver.h"
#include "driver/sdl/sdl_window_driver.h"
#include "driver/sdl/sdl_window_icon.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

// Read by LeakSanitizer, when the program is built with it, in every program that uses this
// driver. SDL loads libdbus and, being a library, leaves libdbus's global state for the
// program to free with dbus_shutdown(); none of it is ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// A suppression that matched is otherwise listed on standard error at every exit, where
// the program writes nothing.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace pm::driver {

namespace {

bool g_driver_open = false;

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Whether the environment names an X11 display, and how to speak of it.
bool display_named(std::string& description) {
    const char* display = environment("DISPLAY");
    description = display ? "X11 display \"" + std::string(display) + "\"" : "DISPLAY is not set";
    return display != nullptr;
}

// A surface's pixels are made when the window manager first paints it, at the size the
// surface has by then: pixels made for a size that changes before the first picture would be
// written over with zeros and dropped unused.
void size_framebuffer(Framebuffer& framebuffer, int width, int height) {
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

} // namespace

std::unique_ptr<Driver> make_sdl_driver(std::string& error) {
    if (g_driver_open) {
        error = "the SDL display driver is already open";
        return nullptr;
    }
    // Software window surfaces: the default on X11 loads a whole OpenGL stack to show the
    // same pixels (about nine times the memory and a slower first frame).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the last window is the window manager's decision, reported as close_request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL would grab the pointer for the window that has the keyboard at every button press,
    // taking the release away from the window that had the press; the X server's own
    // implicit grab keeps them together.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // SDL keeps the host's screen saver, and with it the screen lock, away for as long as it
    // runs, as a film player would; a desktop program leaves both to the host.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL's start-up connects to the D-Bus session bus (for input methods and the screen
    // saver), and libdbus, finding no bus, runs dbus-launch, which leaves a bus daemon behind
    // when the program ends. Nothing here needs D-Bus and SDL 2.26 has no switch for it; this
    // address is libdbus's "no session bus", for this process only (it starts no other).
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    // Named explicitly, with override priority: left to itself (or to SDL_VIDEODRIVER) SDL
    // falls back to an off-screen driver without a word when no display is reachable. Only
    // X11: on Wayland SDL has no software window surface (see driver/wayland instead).
    // Before SDL starts, so that SDL's own handler passes errors on to it (see x11_errors.h).
    auto errors = std::make_unique<sdl::StaleWindowErrors>();
    std::string reason;
    if (!display_named(reason)) {
        error = reason;
        return nullptr;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return std::make_unique<sdl::SdlDriver>(
            std::make_unique<sdl::VideoSession>(std::move(errors)));
    error = reason + ": " + SDL_GetError();
    SDL_Quit();
    return nullptr;
}

namespace sdl {

VideoSession::~VideoSession() {
    // SDL's teardown waits for the server's answers, which never come on a lost display; the
    // process is about to end, and takes SDL's state with it.
    if (!display_lost().empty())
        return;
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    m_stale_window_errors.reset();
}

SdlDriver::SdlDriver(std::unique_ptr<VideoSession> session) : m_session(std::move(session)) {
    g_driver_open = true;
    SDL_StartTextInput();
    m_x11_buttons = read_x11_events();
    m_x11_exposes = m_x11_buttons;
    if (m_x11_buttons)
        m_dpi = read_x11_density_at_start();
}

SdlDriver::~SdlDriver() {
    if (lost()) {
        for (auto& [id, surface] : m_surfaces)
            (void)surface.window.release();
    } else {
        m_crossing_mute.unmute();
    }
    m_surfaces.clear();
    g_driver_open = false;
}

bool SdlDriver::lost() const {
    return !display_lost().empty();
}

Rect SdlDriver::screen() const {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return {};
    return {bounds.x, bounds.y, bounds.w, bounds.h};
}

SurfaceId SdlDriver::create_surface(const SurfaceSpec& spec) {
    if (lost())
        return no_surface;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    switch (spec.kind) {
    case SurfaceKind::frame:
        flags |= SDL_WINDOW_RESIZABLE;
        break;
    case SurfaceKind::dialog:
        flags |= SDL_WINDOW_BORDERLESS;
        break;
    case SurfaceKind::popup:
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
        break;
    }
    const int width = std::max(spec.rect.width, 1);
    const int height = std::max(spec.rect.height, 1);
    SDL_Window* window =
        SDL_CreateWindow(spec.title.c_str(), spec.rect.x, spec.rect.y, width, height, flags);
    if (!window)
        return no_surface;

    const SurfaceId id = m_next_id++;
    Surface& surface = m_surfaces[id];
    surface.kind = spec.kind;
    surface.owner = spec.owner;
    surface.window.reset(window);
    size_framebuffer(surface.framebuffer, width, height);
    m_by_window[SDL_GetWindowID(window)] = id;
    surface.xwindow = x11_window(window);
    if (surface.xwindow)
        m_by_xwindow[surface.xwindow] = id;
    watch_window(window);
    if (m_connection < 0)
        m_connection = x11_connection(window);
    if (!m_density_watched) {
        watch_x11_density(window);
        m_density_watched = true;
    }

    if (spec.kind != SurfaceKind::popup)
        give_program_icon(window);

    // Hosts with a window manager keep a dialog above its owner and out of the task list.
    if (spec.kind == SurfaceKind::dialog) {
        if (Surface* owner = find(spec.owner))
            SDL_SetWindowModalFor(window, owner->window.get());
    }
    return id;
}

void SdlDriver::destroy_surface(SurfaceId id) {
    Surface* surface = find(id);
    if (!surface)
        return;
    if (lost())
        (void)surface->window.release();
    else if (surface->visible)
        hand_back_focus(id);
    forget_window(surface->window.get());
    m_crossing_mute.forget(surface->window.get());
    m_by_window.erase(SDL_GetWindowID(surface->window.get()));
    m_by_xwindow.erase(surface->xwindow);
    m_surfaces.erase(id);
    if (m_focus == id)
        m_focus = no_surface;
    std::erase_if(m_pending, [id](const Event& event) { return event.surface == id; });
}

void SdlDriver::show_surface(SurfaceId id, bool visible) {
    Surface* surface = find(id);
    if (!surface || surface->visible == visible || lost())
        return;
    surface->visible = visible;
    SDL_Window* window = surface->window.get();
    if (visible) {
        SDL_ShowWindow(window);
        if (surface->picture_waiting) {
            surface->picture_waiting = false;
            put(*surface, SDL_Rect{0, 0, surface->framebuffer.width, surface->framebuffer.height});
        }
        // With no host window manager SDL hands the keyboard to every window it maps; a
        // pull-down must leave it where the window manager put it, and a window that was
        // given the focus while hidden takes it now.
        if (surface->kind == SurfaceKind::popup) {
            if (Surface* focus = find(m_focus); focus && focus->visible)
                SDL_SetWindowInputFocus(focus->window.get());
        } else if (m_focus == id) {
            set_focus(id);
        }
    } else {
        hand_back_focus(id);
        SDL_HideWindow(window);
    }
}

// A window that goes away while it holds the host's keyboard focus would leave the keyboard
// with no window at all (there may be no host window manager to pick another one), so the
// focus goes back to the window manager's choice, or else to the owner.
void SdlDriver::hand_back_focus(SurfaceId leaving) {
    const Surface* surface = find(leaving);
    if (!surface || SDL_GetKeyboardFocus() != surface->window.get())
        return;
    SurfaceId target = m_focus != leaving ? m_focus : surface->owner;
    if (const Surface* next = find(target); next && next->visible)
        SDL_SetWindowInputFocus(next->window.get());
}

void SdlDriver::set_title(SurfaceId id, std::string_view utf8) {
    if (Surface* surface = find(id); surface && !lost())
        SDL_SetWindowTitle(surface->window.get(), std::string(utf8).c_str());
}

void SdlDriver::move_surface(SurfaceId id, const Rect& screen_rect) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    SDL_Window* window = surface->window.get();
    const int width = std::max(screen_rect.width, 1);
    const int height = std::max(screen_rect.height, 1);
    SDL_SetWindowPosition(window, screen_rect.x, screen_rect.y);
    SDL_SetWindowSize(window, width, height);
    size_framebuffer(surface->framebuffer, width, height);
}

Rect SdlDriver::surface_rect(SurfaceId id) const {
    const Surface* surface = find(id);
    if (!surface || lost())
        return {};
    Rect rect;
    SDL_GetWindowPosition(surface->window.get(), &rect.x, &rect.y);
    SDL_GetWindowSize(surface->window.get(), &rect.width, &rect.height);
    return rect;
}

Framebuffer& SdlDriver::framebuffer(SurfaceId id) {
    Surface* surface = find(id);
    assert(surface && "framebuffer: no such surface");
    if (!surface) {
        static Framebuffer none;
        none.resize(0, 0);
        return none;
    }
    return made(surface->framebuffer);
}

void SdlDriver::present(SurfaceId id, const Rect& dirty) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    // Asked for every time: SDL drops the window surface whenever the window's size changes
    // and makes a new one here.
    SDL_Surface* target = SDL_GetWindowSurface(surface->window.get());
    if (!target)
        return;
    const Framebuffer& source = made(surface->framebuffer);
    const int left = std::max(dirty.x, 0);
    const int top = std::max(dirty.y, 0);
    const int right = std::min({dirty.x + dirty.width, source.width, target->w});
    const int bottom = std::min({dirty.y + dirty.height, source.height, target->h});
    if (right <= left || bottom <= top)
        return;

    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
        return;
    const auto* from = reinterpret_cast<const Uint8*>(source.pixels.data()) +
                       (static_cast<std::size_t>(top) * source.width + left) * 4;
    auto* to = static_cast<Uint8*>(target->pixels) + static_cast<std::size_t>(top) * target->pitch +
               static_cast<std::size_t>(left) * target->format->BytesPerPixel;
    SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, from, source.width * 4,
                      target->format->format, to, target->pitch);
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);

    const SDL_Rect changed{left, top, right - left, bottom - top};
    if (surface->visible)
        put(*surface, changed);
    else
        surface->picture_waiting = true;
}

void SdlDriver::put(Surface& surface, const SDL_Rect& part) {
    const Framebuffer& framebuffer = surface.framebuffer;
    if (part.x == 0 && part.y == 0 && part.w >= framebuffer.width && part.h >= framebuffer.height)
        surface.whole_picture_request = x11_next_request(surface.window.get());
    SDL_UpdateWindowSurfaceRects(surface.window.get(), &part, 1);
}

void SdlDriver::set_focus(SurfaceId id) {
    Surface* surface = find(id);
    if (!surface || lost())
        return;
    m_focus = id;
    if (!surface->visible)
        return;
    SDL_RaiseWindow(surface->window.get());
    // Raising a window may cover an open pull-down; those belong on top.
    for (auto& [other_id, other] : m_surfaces) {
        if (other_id != id && other.visible && other.kind == SurfaceKind::popup)
            SDL_RaiseWindow(other.window.get());
    }
    SDL_SetWindowInputFocus(surface->window.get());
}

void SdlDriver::capture_pointer(bool on) {
    if (lost())
        return;
    // SDL captures with the window that has the keyboard.
    if (on)
        m_crossing_mute.mute(SDL_GetKeyboardFocus());
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    if (!on)
        m_crossing_mute.unmute();
}

SdlDriver::Surface* SdlDriver::find(SurfaceId id) {
    auto it = m_surfaces.find(id);
    return it == m_surfaces.end() ? nullptr : &it->second;
}

const SdlDriver::Surface* SdlDriver::find(SurfaceId id) const {
    auto it = m_surfaces.find(id);
    return it == m_surfaces.end() ? nullptr : &it->second;
}

SurfaceId SdlDriver::surface_of_window(Uint32 window_id) const {
    auto it = m_by_window.find(window_id);
    return it == m_by_window.end() ? no_surface : it->second;
}

SurfaceId SdlDriver::surface_of_xwindow(unsigned long xwindow) const {
    auto it = m_by_xwindow.find(xwindow);
    return it == m_by_xwindow.end() ? no_surface : it->second;
}

} // namespace sdl
} // namespace pm::driver
