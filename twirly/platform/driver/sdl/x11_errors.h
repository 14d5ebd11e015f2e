// X errors SDL 2.26 provokes and that mean nothing, and the loss of the display, which Xlib
// would answer by printing its own text and ending the process.
#pragma once

#include <SDL.h>

#include <string>

namespace pm::driver::sdl {

// SDL wakes its own event wait with a message sent, on a second connection, to its newest
// window; when that window is destroyed before the server gets to the message, the error
// comes back at SDL_Quit, where Xlib's default handler ends the program with status 1. While
// this object lives, a BadWindow from a SendEvent is ignored, and so is every error about a
// window watched with watch_window() once it is gone (it counts as the display lost); every
// other error goes on to the handler that was there before. It must be made before SDL opens
// the display: SDL puts its own handler in front, calls the one it found for every error, and
// puts that one back when it quits, before it closes the second connection.
class StaleWindowErrors {
  public:
    StaleWindowErrors();
    StaleWindowErrors(const StaleWindowErrors&) = delete;
    StaleWindowErrors& operator=(const StaleWindowErrors&) = delete;
    ~StaleWindowErrors();

  private:
    bool m_installed = false;
};

// The display is lost when the connection breaks (the server ended, or killed the client) or
// when a window of ours is destroyed by another client. Xlib is kept from ending the process:
// once the connection is broken, every Xlib call on it returns at once, and the driver
// stops calling SDL, whose waits for the server's answers would never end.
//
// Keeps Xlib from ending the process when the connection of `window`'s display breaks; the
// X window is watched for destruction by others. Does nothing off X11.
void watch_window(SDL_Window* window);
// The window is ours to destroy now.
void forget_window(SDL_Window* window);
// A DestroyNotify that SDL_SYSWMEVENT brought, for a watched window: the display is lost.
void note_destroyed(const SDL_SysWMmsg* message);
// While one lives, the driver pumps SDL's events, and a broken connection is reported as an
// event; a connection that breaks anywhere else ends the process at once, with one line.
class PumpingEvents {
  public:
    PumpingEvents();
    PumpingEvents(const PumpingEvents&) = delete;
    PumpingEvents& operator=(const PumpingEvents&) = delete;
    ~PumpingEvents();
};
// Why the display is lost; empty while it is not.
const std::string& display_lost();

// The file descriptor of `window`'s X connection, to wait on; -1 off X11.
int x11_connection(SDL_Window* window);

} // namespace pm::driver::sdl
