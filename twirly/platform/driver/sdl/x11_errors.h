// X errors SDL 2.26 provokes and that mean nothing.
#pragma once

namespace pm::driver::sdl {

// SDL wakes its own event wait with a message sent, on a second connection, to its newest
// window; when that window is destroyed before the server gets to the message, the error
// comes back at SDL_Quit, where Xlib's default handler ends the program with status 1. While
// this object lives, a BadWindow from a SendEvent is ignored; every other error goes on to
// the handler that was there before. It must be made before SDL opens the display: SDL puts
// its own handler in front, calls the one it found for every error, and puts that one back
// when it quits, before it closes the second connection.
class StaleWindowErrors {
  public:
    StaleWindowErrors();
    StaleWindowErrors(const StaleWindowErrors&) = delete;
    StaleWindowErrors& operator=(const StaleWindowErrors&) = delete;
    ~StaleWindowErrors();

  private:
    bool m_installed = false;
};

} // namespace pm::driver::sdl
