// The pointer and the keyboard focus on X11, where SDL 2.26's own account of them falls
// short: button events read from the X server itself, a pointer capture that survives SDL,
// and the keyboard's going to another program.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <functional>
#include <optional>

namespace pm::driver::sdl {

// SDL reports a button with the position of the last motion it saw, and with the window it
// last believed under the pointer; both go stale when the pointer jumps or a grab starts.
// The X server's own event has the window that receives it and the position in that window.
struct X11Button {
    unsigned long xwindow = 0;
    int x = 0, y = 0;
    int button = 0; // X numbering: 1 left, 2 middle, 3 right, 4 and up the wheel
    bool pressed = false;
};

// While the pointer is grabbed (a button held, or a capture) the X server reports its motion
// to the grabbing window as it is, even outside; SDL pins such a position to the window's
// edge. Outside a grab the X server sends no such event, and SDL's account is sound.
struct X11Motion {
    unsigned long xwindow = 0;
    int x = 0, y = 0;
};

// Asks SDL for the raw X events when the video driver is X11; returns whether it is.
bool read_x11_events();
// Whether the X event an SDL_SYSWMEVENT carries is one of `ours` losing the keyboard to a
// window that is not `ours` (another program's, or none). SDL reports a focus loss only
// late and per window, so moving the focus between our own windows looks alike.
bool x11_focus_left_program(const SDL_SysWMmsg* message,
                            const std::function<bool(unsigned long xwindow)>& ours);
// The X window behind an SDL window; 0 when the video driver is not X11.
unsigned long x11_window(SDL_Window* window);
// The button press or release an SDL_SYSWMEVENT carries, if it carries one.
std::optional<X11Button> x11_button(const SDL_SysWMmsg* message);
std::optional<X11Motion> x11_motion(const SDL_SysWMmsg* message);

// SDL 2.26 answers every EnterNotify on its X11 windows by releasing the pointer grab. When a
// capture starts with the pointer outside the capturing window, the grab itself moves the
// pointer into that window, and SDL undoes the capture at once. While a window captures, it is
// therefore kept from hearing of pointer crossings; the grab reports the pointer to it anyway.
// Does nothing on other video drivers.
class CrossingMute {
  public:
    CrossingMute() = default;
    CrossingMute(const CrossingMute&) = delete;
    CrossingMute& operator=(const CrossingMute&) = delete;
    ~CrossingMute() { unmute(); }

    void mute(SDL_Window* window);
    void unmute();
    // The window is going away; there is nothing to give back to it.
    void forget(SDL_Window* window);

  private:
    SDL_Window* m_window = nullptr;
    void* m_display = nullptr;
    unsigned long m_xwindow = 0;
    long m_mask = 0;
};

} // namespace pm::driver::sdl
