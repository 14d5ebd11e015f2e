// A keyboard and a pointer for tests on a headless compositor, which has no devices of its
// own: it stays connected (so the seat keeps its devices) and takes one command a line on
// standard input, answering each with "ok" once the compositor has it, or "error: ...".
//
//   wayland_virtual_input [--no-pointer]
//
//   key KEY...   press and release each key, in xdotool's notation ("alt+b", "F10", "Return")
//   move X Y     put the pointer at X,Y of the output (the compositor's units, not pixels
//                when the output has a scale)
//   away         put the pointer in the output's bottom-right corner
//   down | up | click   the left button
//   quit
#include <sys/mman.h>
#include <unistd.h>

#include <linux/input-event-codes.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "key_presses.h"
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

// Gives back a protocol object, so that the program ends with nothing of the library's
// left allocated.
struct Release {
    void operator()(wl_display* p) const { wl_display_disconnect(p); }
    void operator()(wl_registry* p) const { wl_registry_destroy(p); }
    void operator()(wl_seat* p) const { wl_seat_destroy(p); }
    void operator()(wl_output* p) const { wl_output_destroy(p); }
    void operator()(zwp_virtual_keyboard_manager_v1* p) const {
        zwp_virtual_keyboard_manager_v1_destroy(p);
    }
    void operator()(zwp_virtual_keyboard_v1* p) const { zwp_virtual_keyboard_v1_destroy(p); }
    void operator()(zwlr_virtual_pointer_manager_v1* p) const {
        zwlr_virtual_pointer_manager_v1_destroy(p);
    }
    void operator()(zwlr_virtual_pointer_v1* p) const { zwlr_virtual_pointer_v1_destroy(p); }
};
// A unique_ptr skips its deleter when null, so a global that was never bound needs no special
// case.
template <typename T> using Owned = std::unique_ptr<T, Release>;

// Filled by the registry and output callbacks during main's first round trips. What the compositor
// does not offer stays null, and main decides which of these it can do without.
struct Globals {
    Owned<wl_seat> seat;
    Owned<wl_output> output;
    Owned<zwp_virtual_keyboard_manager_v1> keyboards;
    Owned<zwlr_virtual_pointer_manager_v1> pointers;
    int width = 0, height = 0; // the output's mode, pixels
    int scale = 1;
};

// This does nothing but must exist: libwayland aborts on an event whose listener slot is null.
void output_geometry(void*, wl_output*, int, int, int, int, int, const char*, const char*, int) {}
void output_mode(void* data, wl_output*, std::uint32_t flags, int width, int height, int) {
    auto* globals = static_cast<Globals*>(data);
    // An output may list several modes; only the one flagged as current gives the extent that
    // positions are measured against.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        globals->width = width;
        globals->height = height;
    }
}
void output_done(void*, wl_output*) {}
void output_scale(void* data, wl_output*, int scale) {
    // main divides by the scale, so zero or a negative value is ignored and the earlier one kept.
    if (scale > 0)
        static_cast<Globals*>(data)->scale = scale;
}
// The two null slots are for events that begin with version 4 of wl_output. The output is bound at
// version 2, so they are not sent.
const wl_output_listener output_listener = {output_geometry, output_mode, output_done,
                                            output_scale,    nullptr,     nullptr};

// Called once per announced global. The first of each kind is kept: with two outputs, positions
// refer to the one announced first.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    const std::string iface = interface;
    if (iface == wl_seat_interface.name && !globals->seat) {
        globals->seat.reset(
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
    } else if (iface == wl_output_interface.name && !globals->output) {
        globals->output.reset(
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2)));
        // Attached before control returns to the dispatcher, so the mode and scale events that
        // follow the bind reach the handlers.
        wl_output_add_listener(globals->output.get(), &output_listener, globals);
    } else if (iface == zwp_virtual_keyboard_manager_v1_interface.name && !globals->keyboards) {
        globals->keyboards.reset(static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1)));
    } else if (iface == zwlr_virtual_pointer_manager_v1_interface.name && !globals->pointers) {
        // Binds at most version 2 and no more than is offered: an offer of 1 gives 1, an offer of
        // 3 gives 2.
        globals->pointers.reset(static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface,
                             version < 2 ? version : 2)));
    }
}
void global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registry_listener = {global, global_remove};

// Event time stamps from a clock that does not jump when the date is set: 12 s and 345000000 ns
// give 12345. The cast to 32 bits makes the value wrap after about 49.7 days.
std::uint32_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The virtual keyboard, with the keymap of the keys it presses.
class Keyboard {
  public:
    // Leaves m_device null when the keys are not ready, which is what ready() reports. The keymap
    // is handed over here, ahead of any press, because the protocol makes a key request without a
    // keymap an error.
    Keyboard(zwp_virtual_keyboard_manager_v1* manager, wl_seat* seat) {
        if (!m_keys.ready())
            return;
        m_device.reset(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat));
        const std::string text = m_keys.keymap_text();
        // Counts the terminating null, which is written to the descriptor along with the text.
        const std::size_t size = text.size() + 1;
        const int fd = memfd_create("virtual-keymap", MFD_CLOEXEC);
        if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0 &&
            write(fd, text.c_str(), size) == static_cast<ssize_t>(size))
            zwp_virtual_keyboard_v1_keymap(m_device.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                           static_cast<std::uint32_t>(size));
        // libwayland duplicates the descriptor as it queues the request, so this copy can be
        // closed before anything is flushed.
        if (fd >= 0)
            close(fd);
    }

    bool ready() const { return m_device != nullptr; }

    // m_keys works out the sequence and calls back for each step, which sends the key and then the
    // modifier state. The requests are only queued; main's round trip after the command delivers
    // them.
    bool press(const std::string& token, std::string& error) {
        return m_keys.press(
            token, error, [this](std::uint32_t code, bool pressed, const KeyModifiers& mods) {
                zwp_virtual_keyboard_v1_key(m_device.get(), now_ms(), code,
                                            pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                    : WL_KEYBOARD_KEY_STATE_RELEASED);
                zwp_virtual_keyboard_v1_modifiers(m_device.get(), mods.depressed, mods.latched,
                                                  mods.locked, mods.group);
            });
    }

  private:
    KeyPresses m_keys;
    Owned<zwp_virtual_keyboard_v1> m_device;
};

} // namespace

int main(int argc, char** argv) {
    bool with_pointer = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-pointer") == 0)
            with_pointer = false;
    // Declared first so that it is destroyed last, on early returns too: the objects below must be
    // released while the connection still exists.
    const Owned<wl_display> connection(wl_display_connect(nullptr));
    wl_display* display = connection.get();
    if (!display) {
        std::fprintf(stderr, "virtual_input: no Wayland display\n");
        return 1;
    }
    Globals globals;
    const Owned<wl_registry> registry(wl_display_get_registry(display));
    wl_registry_add_listener(registry.get(), &registry_listener, &globals);
    wl_display_roundtrip(display);
    // The first round trip brings the globals, which are bound in the callback; the second brings
    // the mode and scale those binds ask for.
    wl_display_roundtrip(display);
    // A missing output is no error here, as keys and buttons work without one.
    if (!globals.seat || !globals.keyboards || (with_pointer && !globals.pointers)) {
        std::fprintf(stderr, "virtual_input: the compositor has no seat or virtual devices\n");
        return 1;
    }
    Keyboard keyboard(globals.keyboards.get(), globals.seat.get());
    if (!keyboard.ready()) {
        std::fprintf(stderr, "virtual_input: no keymap\n");
        return 1;
    }
    const Owned<zwlr_virtual_pointer_v1> device(
        with_pointer ? zwlr_virtual_pointer_manager_v1_create_virtual_pointer(
                           globals.pointers.get(), globals.seat.get())
                     : nullptr);
    zwlr_virtual_pointer_v1* pointer = device.get();
    // Has the compositor process the new devices and the keymap before the test is told it may
    // start.
    wl_display_roundtrip(display);
    std::printf("ready\n");
    // Standard output to a pipe is fully buffered; without the flush the test would wait for a
    // line still held here.
    std::fflush(stdout);

    std::string line;
    // End of input ends the program like "quit", with status 0.
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, error;
        words >> command;
        if (command == "quit")
            break;
        if (command == "key") {
            // Stops after the first token that sets error. Keys of earlier tokens have already
            // been queued and are not taken back.
            for (std::string token; words >> token && error.empty();)
                keyboard.press(token, error);
        } else if (!pointer && (command == "move" || command == "away" || command == "down" ||
                                command == "up" || command == "click")) {
            error = "no pointer";
        } else if (command == "move" || command == "away") {
            // Absolute positions are shares of the output's extent in the compositor's units.
            const int width = globals.width / globals.scale,
                      height = globals.height / globals.scale;
            // The corner for "away", which "move" overwrites. A 1920x1080 mode at scale 2 gives
            // 960x540, so the corner is 959,539.
            int x = width - 1, y = height - 1;
            if (command == "move")
                words >> x >> y;
            // Without a known mode the extent is 0 by 0 and every position is refused.
            if (x < 0 || y < 0 || x >= width || y >= height) {
                error = "outside the output";
            } else {
                zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
                // Pointer events are grouped by frame, which marks the motion as complete.
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else if (command == "down" || command == "up" || command == "click") {
            // "click" takes both passes, "down" only the first and "up" only the second. Each
            // change gets a frame of its own.
            for (bool pressed : {true, false}) {
                if ((command == "down" && !pressed) || (command == "up" && pressed))
                    continue;
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT,
                                               pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                                       : WL_POINTER_BUTTON_STATE_RELEASED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else {
            error = "unknown command " + command;
        }
        // Sends what was queued and waits until the compositor has processed it, so "ok" means
        // more than that the request was written. A negative result means the connection failed.
        if (wl_display_roundtrip(display) < 0) {
            std::printf("error: the compositor is gone\n");
            return 1;
        }
        // One answer per line read, blank lines included, which keeps the test's commands and
        // answers in step.
        std::printf("%s\n", error.empty() ? "ok" : ("error: " + error).c_str());
        std::fflush(stdout);
    }
    return 0;
}
