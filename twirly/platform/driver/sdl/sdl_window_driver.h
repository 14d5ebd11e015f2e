// The SDL2 driver's state: one SDL window per surface, each with the framebuffer the window
// manager paints into. Only this folder sees SDL.
#pragma once

#include "driver/driver.h"
#include "driver/sdl/x11_density.h"
#include "driver/sdl/x11_errors.h"
#include "driver/sdl/x11_exposes.h"
#include "driver/sdl/x11_pointer.h"

#include <SDL.h>

#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

namespace pm::driver::sdl {

// SDL's video subsystem, open for as long as the driver lives.
class VideoSession {
  public:
    explicit VideoSession(std::unique_ptr<StaleWindowErrors> errors)
        : m_stale_window_errors(std::move(errors)) {}
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    ~VideoSession();

  private:
    // Outlives SDL_Quit, which is where the errors surface.
    std::unique_ptr<StaleWindowErrors> m_stale_window_errors;
};

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

class SdlDriver final : public Driver {
  public:
    explicit SdlDriver(std::unique_ptr<VideoSession> session);
    ~SdlDriver() override;

    std::string_view name() const override { return "sdl"; }
    Rect screen() const override;
    int dots_per_inch(SurfaceId) const override { return m_dpi; }

    SurfaceId create_surface(const SurfaceSpec& spec) override;
    void destroy_surface(SurfaceId id) override;
    void show_surface(SurfaceId id, bool visible) override;
    void set_title(SurfaceId id, std::string_view utf8) override;
    void move_surface(SurfaceId id, const Rect& screen_rect) override;
    Rect surface_rect(SurfaceId id) const override;

    Framebuffer& framebuffer(SurfaceId id) override;
    void present(SurfaceId id, const Rect& dirty) override;

    void set_focus(SurfaceId id) override;
    void capture_pointer(bool on) override;

    bool next_event(Event& event, bool wait) override;

  private:
    struct Surface {
        SurfaceKind kind = SurfaceKind::frame;
        SurfaceId owner = no_surface;
        std::unique_ptr<SDL_Window, WindowDeleter> window;
        unsigned long xwindow = 0;
        Framebuffer framebuffer;
        bool visible = false;
        // Presented while hidden: the picture goes to the host when the surface is shown.
        bool picture_waiting = false;
        // The X request that put the latest picture of the whole surface; exposes the server
        // made before it are answered.
        unsigned long whole_picture_request = 0;
    };

    Surface* find(SurfaceId id);
    const Surface* find(SurfaceId id) const;
    // The display is gone: no SDL call may reach it any more (see x11_errors.h).
    bool lost() const;
    bool wait_for_host();
    SurfaceId surface_of_window(Uint32 window_id) const;
    void hand_back_focus(SurfaceId leaving);
    void translate(const SDL_Event& event);
    void translate_window_event(const SDL_WindowEvent& event);
    void push_button(SurfaceId surface, int x, int y, int button, bool pressed);
    void push_motion(SurfaceId surface, int x, int y);
    void push_expose(const X11Expose& expose);
    // Puts the part of the surface's window surface onto the screen.
    void put(Surface& surface, const SDL_Rect& part);
    SurfaceId surface_of_xwindow(unsigned long xwindow) const;

    // Declared first so that it closes SDL after every window is gone.
    std::unique_ptr<VideoSession> m_session;
    std::map<SurfaceId, Surface> m_surfaces;
    std::unordered_map<Uint32, SurfaceId> m_by_window;
    std::unordered_map<unsigned long, SurfaceId> m_by_xwindow;
    // Buttons come from the X server's events when SDL runs on X11 (see x11_pointer.h).
    bool m_x11_buttons = false;
    // So do exposes, which are then told apart by when the server made them.
    bool m_x11_exposes = false;
    // The X event just read was a motion taken from the X server; SDL's own report of the
    // same motion, which follows it, is dropped.
    bool m_motion_from_x11 = false;
    SurfaceId m_next_id = 1;
    SurfaceId m_focus = no_surface;
    int m_connection = -1; // the X connection, to wait on; -1 when SDL waits itself
    bool m_lost_reported = false;
    int m_dpi = plain_dpi;
    bool m_density_watched = false;
    // Modifiers as of the last key event, in event order; SDL_GetModState() runs ahead of
    // the events still queued.
    std::uint8_t m_mods = mod_none;
    SDL_Keycode m_last_pressed = SDLK_UNKNOWN; // the key whose press the host's text follows
    std::deque<Event> m_pending;
    CrossingMute m_crossing_mute;
};

} // namespace pm::driver::sdl
