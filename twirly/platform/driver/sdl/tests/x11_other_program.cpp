// Another program the user turns to: a small window of its own that takes the keyboard
// focus, as a click on it would with a window manager. Prints the window's id once it has
// the focus and keeps its connection (and the window) until it is ended.
#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_other_program: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    // In the lower-right corner, clear of the windows under test.
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen),
                            DisplayWidth(display, screen) - 60, DisplayHeight(display, screen) - 60,
                            50, 50, 0, BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "other-program");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; XNextEvent(display, &event) == 0 && event.type != MapNotify;) {
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    pause();
    return 0;
}
