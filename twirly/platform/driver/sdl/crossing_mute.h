// A pointer capture that survives SDL 2.26 on X11.
#pragma once

#include <SDL_video.h>

namespace pm::driver::sdl {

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
