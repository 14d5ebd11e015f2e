// The display-driver interface: the only thing between the window manager and a real (or
// in-memory) display. Everything above it speaks in device pixels with the origin at the
// top-left corner of a surface; nothing above it knows which driver runs.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/watches.h"

namespace pm::driver {

using SurfaceId = std::uint32_t;
inline constexpr SurfaceId no_surface = 0;

// The density at which one device pixel is one pixel of the classic desktop.
inline constexpr int plain_dpi = 96;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0; // device pixels, top-left origin
    bool empty() const { return width <= 0 || height <= 0; }
};

// The part two rectangles share; empty (at the later corner) when they share none.
inline Rect intersect(const Rect& a, const Rect& b) {
    const int x0 = a.x > b.x ? a.x : b.x, y0 = a.y > b.y ? a.y : b.y;
    const int x1 = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
    const int y1 = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
    if (x1 <= x0 || y1 <= y0)
        return Rect{x0, y0, 0, 0};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The smallest rectangle holding both; an empty one holds nothing.
inline Rect unite(const Rect& a, const Rect& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const int x0 = a.x < b.x ? a.x : b.x, y0 = a.y < b.y ? a.y : b.y;
    const int x1 = a.x + a.width > b.x + b.width ? a.x + a.width : b.x + b.width;
    const int y1 = a.y + a.height > b.y + b.height ? a.y + a.height : b.y + b.height;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// 32-bit pixels 0x00RRGGBB, row 0 at the top, `width` pixels per row.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    void resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

enum class SurfaceKind {
    frame,  // a resizable top-level window, decorated by the host or by the window manager
    dialog, // a top-level window with no host decoration, placed by the window manager
    popup,  // a pull-down menu: no decoration, never takes the host's focus on its own
};

struct SurfaceSpec {
    SurfaceKind kind = SurfaceKind::frame;
    std::string title; // UTF-8
    Rect rect;         // screen position and size in device pixels
    SurfaceId owner = no_surface;
    // A pull-down: the screen rectangle it opens from (its title in the menu bar), for hosts
    // that place pop-ups themselves; empty for others.
    Rect anchor = {};
};

// Keys, independent of any host. Printable keys use their unshifted ASCII code ('a'..'z',
// '0'..'9', ' ' and punctuation); the rest lie above 0xFF.
enum class Key : std::uint16_t {
    none = 0,
    backspace = 0x08,
    tab = 0x09,
    enter = 0x0D,
    escape = 0x1B,
    space = 0x20,
    // clang-format off
    f1 = 0x101, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    left = 0x120, right, up, down, home, end, page_up, page_down, insert, del,
    shift = 0x140, ctrl, alt,
    // clang-format on
};

enum Modifier : std::uint8_t { mod_none = 0, mod_shift = 1, mod_ctrl = 2, mod_alt = 4 };

// The edges of a surface that a resize pulls; a corner is two of them.
enum Edge : std::uint8_t {
    edge_none = 0,
    edge_top = 1,
    edge_bottom = 2,
    edge_left = 4,
    edge_right = 8
};

// The two selections a desktop keeps: the clipboard (cut, copy, paste) and the primary
// selection (the text last selected, pasted by a middle click).
enum class Selection : std::uint8_t { clipboard, primary };

enum class EventType {
    pointer_move,
    pointer_down,
    pointer_up,
    key_down,        // key, mods; repeats come as further key_down events with `repeat` set
    key_up,          // key, mods
    text,            // ch: one character the user typed (after the host's keyboard layout)
    close_request,   // the host asks to close a frame or dialog surface (its close button)
    resized,         // width, height: the host changed the surface's size
    moved,           // x, y: the host moved the surface; its top-left corner on the screen now
    exposed,         // the host lost the surface's pixels (see "Presenting" below)
    popup_dismissed, // the host took a pull-down away (a click outside the program)
    deactivated,     // the keyboard went to another program: none of our surfaces has it now
    activated,       // the keyboard came back to one of our surfaces after `deactivated`
    // The host began or stopped decorating the surface (host_decorates); width, height: the
    // size it gives the surface with the change, 0 when it leaves the size to the program.
    decorations,
    density, // dpi: the surface's density changed (see Driver::dots_per_inch)
    // selection, detail: the answer to Driver::request_text, one per request, in the order
    // asked, with the text in UTF-8; empty when the selection holds no text (or no one owns
    // it).
    selection_text,
    quit, // the host session ends
    // A source in watches() had something and its callback ran; it may have queued messages.
    woken,
    // detail: why, in a few words. The display is gone (the server ended, or a surface was
    // destroyed behind the program's back). No other event follows; the driver touches the
    // host no more, and its calls do nothing from here on, so that windows can still be
    // taken down on the way out.
    display_lost,
};

struct Event {
    EventType type = EventType::quit;
    SurfaceId surface = no_surface;
    int x = 0, y = 0; // pointer position in the surface, device pixels
    int button = 0;   // 1 = left, 2 = middle, 3 = right
    Key key = Key::none;
    std::uint8_t mods = mod_none;
    char32_t ch = 0;
    int width = 0, height = 0;
    std::string detail = {};
    int dpi = 0;
    // key_down: the host repeats a key that is held.
    bool repeat = false;
    // pointer_down, pointer_up: the host's clock at the press, in milliseconds (it wraps);
    // what tells a double click from two clicks.
    std::uint32_t time_ms = 0;
    Selection selection = Selection::clipboard;
    // key_down, key_up, text: the host's code of the physical key (on X11 and Wayland its
    // XKB keycode), which screen readers bind their commands to; 0 where unknown.
    std::uint32_t code = 0;
};

// Whether an event goes with its surface when the surface is destroyed. Keys and typed text
// do not: the window manager gives them to its focus window whichever surface they arrived at,
// so that keys typed ahead of a dialog's closing reach the window that has the focus next.
inline bool goes_with_surface(const Event& event, SurfaceId id) {
    return event.surface == id && event.type != EventType::key_down &&
           event.type != EventType::key_up && event.type != EventType::text;
}

// The pending events of a destroyed surface dropped; its keys stay, of no surface.
inline void forget_surface_events(std::deque<Event>& pending, SurfaceId id) {
    std::erase_if(pending, [id](const Event& event) { return goes_with_surface(event, id); });
    for (Event& event : pending)
        if (event.surface == id)
            event.surface = no_surface;
}

class Driver {
  public:
    virtual ~Driver() = default;

    virtual std::string_view name() const = 0;
    virtual Rect screen() const = 0;

    // Presenting. The window manager paints into a surface's framebuffer, which the host does
    // not see, and calls present() only when the program is idle (no message waiting, no
    // event pending, no window left invalid): once per surface that changed, with the union
    // of its changed parts, so that the host only ever sees complete pictures.
    // - A surface is created hidden. The window manager shows it only after presenting its
    //   first complete picture: present(id, whole surface), then show_surface(id, true), and
    //   the driver puts that picture on the screen with the surface. A present to a hidden
    //   surface is kept for when it is shown.
    // - When the host loses pixels of a shown surface, the driver reports an `exposed` event
    //   and presents nothing by itself; the window manager answers with a present of the
    //   whole surface at the next idle. A host resize is reported as `resized` followed by
    //   `exposed`. Exposes that a later present of the whole surface has answered already
    //   (those the host makes when it maps a surface, or when the window manager resizes it)
    //   the driver drops, so that each picture reaches the host once.
    virtual SurfaceId create_surface(const SurfaceSpec& spec) = 0;
    virtual void destroy_surface(SurfaceId id) = 0;
    virtual void show_surface(SurfaceId id, bool visible) = 0;
    virtual void set_title(SurfaceId id, std::string_view utf8) = 0;
    virtual void move_surface(SurfaceId id, const Rect& screen_rect) = 0;
    // Where the surface stands on the screen now (the host may have moved it).
    virtual Rect surface_rect(SurfaceId id) const = 0;

    // The density the desktop asks for on a surface, in device pixels per inch of text and
    // controls: 96 is the plain density, 192 twice as many device pixels in each direction
    // (X11: Xft.dpi; Wayland: the output's scale times 96, fractional scales included; the
    // browser: devicePixelRatio times 96). With no_surface: the density of the screen where
    // new surfaces open. Surfaces stay in device pixels at every density; the window manager
    // sizes text, controls and new windows by it. When a surface's density changes (it moved
    // to another output, the desktop's scale or the browser's zoom changed), the driver
    // reports it with a `density` event carrying the new value; a resize the host makes at
    // the same time comes as its own `resized` event.
    virtual int dots_per_inch(SurfaceId id) const = 0;

    // The surface's pixels, kept by the driver at the surface's size; the window manager
    // paints into it, and present() shows the `dirty` part of it (see "Presenting").
    virtual Framebuffer& framebuffer(SurfaceId id) = 0;
    virtual void present(SurfaceId id, const Rect& dirty) = 0;

    // Decorations. Whether the host draws a frame surface's title bar, border and close
    // button; where it does not, the window manager draws its own inside the surface. Hosts
    // decide when they first see the surface shown, so the answer may change then (a
    // `decorations` event says so, before the first picture is shown). With no_surface: whether
    // it decorates new frame surfaces, as far as it tells before it sees them. Dialogs and
    // pull-downs carry their own decoration on every host.
    virtual bool host_decorates(SurfaceId) const { return true; }
    // The user pressed the window manager's own title bar or border (a frame's where the host
    // does not decorate it, a dialog's or message box's): the host moves the surface, or
    // resizes it by `edges`, following the pointer from that press, as its own title bar
    // would. Hosts that place such windows themselves do nothing.
    virtual void begin_move(SurfaceId) {}
    virtual void begin_resize(SurfaceId, std::uint8_t /*edges*/) {}
    // The pointer over the surface shows a resize by `edges`, or the arrow for edge_none.
    virtual void show_resize_pointer(SurfaceId, std::uint8_t /*edges*/) {}

    // An entry field of the surface has the focus, at `rect` (device pixels); no_surface: no
    // field has it. Hosts whose text comes from an on-screen keyboard or an input method
    // bring theirs up there; the text still arrives as `text` and key events.
    virtual void focus_text_field(SurfaceId, const Rect& /*rect*/) {}

    // Keyboard focus and pointer capture as the window manager decides them.
    virtual void set_focus(SurfaceId id) = 0;
    virtual void capture_pointer(bool on) = 0;

    // Selections. offer_text makes the program the selection's owner with this text, which
    // the driver keeps and serves to other programs until another program takes the
    // selection (even after the surface that offered it has gone). request_text asks for the
    // selection's text, whoever owns it; the answer comes as a selection_text event, since
    // hosts answer in their own time (an owner that keeps silent is taken, after a few
    // seconds, to have no text). A host without selections neither keeps nor answers.
    virtual void offer_text(Selection, std::string_view /*utf8*/) {}
    virtual void request_text(Selection) {}

    // Next event; blocks until there is one when `wait` is true. Returns false when
    // there is none (only when not waiting).
    virtual bool next_event(Event& event, bool wait) = 0;

    // The address of the accessibility bus as the display announces it (X11: the root
    // window's AT_SPI_BUS), asked once when accessibility starts; empty when the display
    // says nothing, and then the session bus is asked.
    virtual std::string accessibility_bus_address() { return {}; }

    // Other sources of events for the same wait: a driver that blocks in next_event polls
    // these descriptors with the host's and wakes for their timers; when a callback has run,
    // next_event returns a `woken` event, so that whatever it queued is looked at.
    Watches& watches() { return m_watches; }

  private:
    Watches m_watches;
};

// Makes the driver named by `name` ("wayland" or "x11" for real windows, "desktop" for the
// first of those whose display is reachable, "web" for the browser page in the web build,
// "headless" for tests); on failure returns null and says why in `error`.
std::unique_ptr<Driver> make_driver(std::string_view name, std::string& error);

// The driver for real display of this build: "desktop", or "web" in the browser build.
std::string_view default_driver_name();

} // namespace pm::driver
