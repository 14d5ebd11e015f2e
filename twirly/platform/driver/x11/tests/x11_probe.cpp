// A small program on the X11 driver alone, for the real-window tests: a frame, a dialog and a
// pull-down filled with known colours, and one line on standard output for each event that
// arrives (pointer motion only where it lies outside its surface). F2 captures the pointer, F3
// releases it; a left press on the dialog moves it and a right press resizes it by its
// bottom-right corner, as the dialog's own title bar and border would; F6 to F9 work the
// selections (see use_selections); the frame's close button ends the program.
#include "driver/driver.h"
#include "driver/x11/x11_driver.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

using namespace pm::driver;

// The frame's quadrants; the last one tells the colour channels apart.
constexpr std::uint32_t top_left = 0xFF0000, top_right = 0x00FF00, bottom_left = 0x0000FF,
                        bottom_right = 0x123456;
constexpr std::uint32_t dialog_colour = 0xABCDEF, popup_colour = 0xFEDCBA;

// The halves come from integer division, so a 200 by 150 surface turns right at x 100 and bottom
// at y 75; with an odd width of 5 the right half starts at x 2 and is the wider one. The size is
// read from the framebuffer, so the same code serves after a resize.
void paint_frame(Framebuffer& fb) {
    for (int y = 0; y < fb.height; ++y) {
        for (int x = 0; x < fb.width; ++x) {
            const bool right = x >= fb.width / 2, bottom = y >= fb.height / 2;
            fb.at(x, y) =
                bottom ? (right ? bottom_right : bottom_left) : (right ? top_right : top_left);
        }
    }
}

// Assigning the vector its own size keeps the pixel count, which must go on matching width times
// height, and replaces the contents.
void fill(Framebuffer& fb, std::uint32_t colour) {
    fb.pixels.assign(fb.pixels.size(), colour);
}

// Takes the rectangle from the framebuffer at the time of the call, so after a resize it covers
// the new size. It draws nothing itself: the pixels must be painted beforehand.
void present_all(Driver& driver, SurfaceId id) {
    const Framebuffer& fb = driver.framebuffer(id);
    driver.present(id, Rect{0, 0, fb.width, fb.height});
}

// Turns a key into the word printed on the event lines. Printable codes stand for themselves,
// function keys are worked out from their distance to f1, and the other named keys come from the
// switch.
std::string key_name(Key key) {
    const auto code = static_cast<unsigned>(key);
    // The range leaves out 0x20, so a space reaches the switch and prints as a word rather than as
    // a blank that would be lost in the line.
    if (code > 0x20 && code < 0x7F)
        return std::string(1, static_cast<char>(code));
    // Relies on f1 to f12 having consecutive values: f3 lies 2 above f1, and adding 1 gives "f3".
    if (key >= Key::f1 && key <= Key::f12)
        return "f" + std::to_string(code - static_cast<unsigned>(Key::f1) + 1);
    switch (key) {
    case Key::backspace:
        return "backspace";
    case Key::tab:
        return "tab";
    case Key::enter:
        return "enter";
    case Key::escape:
        return "escape";
    case Key::space:
        return "space";
    case Key::left:
        return "left";
    case Key::right:
        return "right";
    case Key::up:
        return "up";
    case Key::down:
        return "down";
    case Key::home:
        return "home";
    case Key::end:
        return "end";
    case Key::page_up:
        return "page_up";
    case Key::page_down:
        return "page_down";
    case Key::insert:
        return "insert";
    case Key::del:
        return "delete";
    case Key::shift:
        return "shift";
    case Key::ctrl:
        return "ctrl";
    case Key::alt:
        return "alt";
    default:
        return "0x" + std::to_string(code);
    }
}

// Each modifier brings its own leading blank, so the result can be put straight after the key or
// button: shift with ctrl gives " +shift +ctrl", and no modifier gives nothing.
std::string mods_text(std::uint8_t mods) {
    std::string text;
    if (mods & mod_shift)
        text += " +shift";
    if (mods & mod_ctrl)
        text += " +ctrl";
    if (mods & mod_alt)
        text += " +alt";
    return text;
}

// F6 offers both selections, F7 and F8 ask for the clipboard's and the primary's text, F9
// takes the dialog and the pull-down away (the selections stay).
void use_selections(Driver& driver, Key key, std::initializer_list<SurfaceId> passing) {
    switch (key) {
    case Key::f6:
        // Both texts end in a character outside ASCII, written as UTF-8 bytes (two bytes here,
        // three in the next), so a transfer that damages the encoding shows. They also differ in
        // wording, which tells a mix-up of the two selections.
        driver.offer_text(Selection::clipboard, "probe clipboard \xC3\xA9");
        driver.offer_text(Selection::primary, "probe primary \xE2\x94\x80");
        break;
    // Nothing is returned here: the text arrives later as a selection_text event, which the loop
    // in main prints.
    case Key::f7:
        driver.request_text(Selection::clipboard);
        break;
    case Key::f8:
        driver.request_text(Selection::primary);
        break;
    // The caller lists only the dialog and the pull-down, so the frame survives and the program
    // goes on serving events.
    case Key::f9:
        for (SurfaceId id : passing)
            driver.destroy_surface(id);
        break;
    default:
        break;
    }
}

} // namespace

int main() {
    // Line buffering sends out each line as it ends even when the output is a pipe; with full
    // buffering a test waiting for an event line would not see it in time.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string error;
    auto driver = make_x11_driver(error);
    if (!driver) {
        std::fprintf(stderr, "x11_probe: cannot open a display: %s\n", error.c_str());
        return 1;
    }

    // The frame comes first because the dialog and the pull-down both name its id as their owner.
    const SurfaceId frame =
        driver->create_surface({SurfaceKind::frame, "x11-probe", {50, 60, 200, 150}});
    const SurfaceId dialog = driver->create_surface(
        {SurfaceKind::dialog, "x11-probe-dialog", {300, 100, 120, 80}, frame});
    const SurfaceId popup =
        driver->create_surface({SurfaceKind::popup, "x11-probe-popup", {400, 300, 80, 60}, frame});
    if (frame == no_surface || dialog == no_surface || popup == no_surface) {
        std::fprintf(stderr, "x11_probe: cannot create the windows\n");
        return 1;
    }
    // The framebuffers are filled before the surfaces are shown, and presented once all three are
    // shown and the frame has been given the focus.
    paint_frame(driver->framebuffer(frame));
    fill(driver->framebuffer(dialog), dialog_colour);
    fill(driver->framebuffer(popup), popup_colour);
    for (SurfaceId id : {frame, dialog, popup})
        driver->show_surface(id, true);
    driver->set_focus(frame);
    for (SurfaceId id : {frame, dialog, popup})
        present_all(*driver, id);
    // Printed after the set-up calls, so a reader can wait for it; the ids let the s-numbers on
    // later lines be matched to the three surfaces.
    std::printf("ready s%u s%u s%u\n", frame, dialog, popup);

    Event event;
    while (driver->next_event(event, true)) {
        const unsigned s = event.surface;
        switch (event.type) {
        case EventType::pointer_move: {
            // Only where a grab shows it: outside the surface.
            const Framebuffer& fb = driver->framebuffer(event.surface);
            // Coordinates are relative to the surface and valid from 0 to size minus 1: on a 200
            // wide frame x 199 is inside and prints nothing, while 200 or -1 is reported.
            if (event.x < 0 || event.y < 0 || event.x >= fb.width || event.y >= fb.height)
                std::printf("pointer_outside s%u %d %d\n", s, event.x, event.y);
            break;
        }
        // A press on the dialog first starts the move or resize, then falls through to the shared
        // print, so the line appears for it as well. Other buttons and surfaces are just printed.
        case EventType::pointer_down:
            if (event.surface == dialog && event.button == 1)
                driver->begin_move(dialog);
            else if (event.surface == dialog && event.button == 3)
                driver->begin_resize(dialog, edge_bottom | edge_right);
            [[fallthrough]];
        case EventType::pointer_up:
            std::printf("%s s%u %d %d b%d%s\n",
                        event.type == EventType::pointer_down ? "pointer_down" : "pointer_up", s,
                        event.x, event.y, event.button, mods_text(event.mods).c_str());
            break;
        case EventType::key_down:
        case EventType::key_up:
            // The comparison doubles as the argument: F2 passes true and captures, F3 passes false
            // and releases. Key releases are left out, or letting go of a key would repeat its
            // action.
            if (event.type == EventType::key_down && (event.key == Key::f2 || event.key == Key::f3))
                driver->capture_pointer(event.key == Key::f2);
            if (event.type == EventType::key_down)
                use_selections(*driver, event.key, {dialog, popup});
            std::printf("%s s%u %s%s\n", event.type == EventType::key_down ? "key_down" : "key_up",
                        s, key_name(event.key).c_str(), mods_text(event.mods).c_str());
            break;
        case EventType::text:
            std::printf("text s%u U+%04X\n", s, unsigned(event.ch));
            break;
        // The picture is painted anew at the new size, since the quadrant borders depend on it,
        // and presented before the line is printed.
        case EventType::resized:
            if (event.surface == dialog)
                fill(driver->framebuffer(dialog), dialog_colour);
            else
                paint_frame(driver->framebuffer(event.surface));
            present_all(*driver, event.surface);
            std::printf("resized s%u %d %d\n", s, event.width, event.height);
            break;
        // The framebuffer still holds the picture, so presenting it again is enough and nothing is
        // repainted.
        case EventType::exposed:
            present_all(*driver, event.surface);
            std::printf("exposed s%u\n", s);
            break;
        case EventType::density:
            std::printf("density s%u %d\n", s, event.dpi);
            break;
        // Requests on other surfaces are printed but close nothing; the frame's ends the program
        // with status 0.
        case EventType::close_request:
            std::printf("close_request s%u\n", s);
            if (event.surface == frame)
                return 0;
            break;
        case EventType::popup_dismissed:
            std::printf("popup_dismissed s%u\n", s);
            break;
        case EventType::quit:
            std::printf("quit\n");
            return 0;
        // Status 1 sets a lost display apart from an ordinary end by quit or by closing the frame,
        // which return 0.
        case EventType::display_lost:
            std::printf("display_lost %s\n", event.detail.c_str());
            return 1;
        case EventType::moved:
            std::printf("moved s%u %d %d\n", s, event.x, event.y);
            break;
        case EventType::selection_text:
            std::printf("selection_text %s \"%s\"\n",
                        event.selection == Selection::primary ? "primary" : "clipboard",
                        event.detail.c_str());
            break;
        // Taken without a line of output, so a test must not wait for one.
        case EventType::deactivated:
        case EventType::activated:
        case EventType::decorations:
        case EventType::woken:
            break;
        }
    }
    return 0;
}
