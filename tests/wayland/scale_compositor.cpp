// A small Wayland compositor for tests of how a client follows scales: outputs of given whole
// scales, and a fractional scale through wp_fractional_scale_manager_v1 and wp_viewporter when
// asked for. It offers what a shared-memory client of xdg-shell needs (wl_compositor, wl_shm,
// xdg_wm_base with pop-ups placed as their positioner says, a wl_seat with a keyboard and,
// when asked for, a touch screen), shows nothing, and keeps each surface's latest committed
// picture with its buffer scale and viewport destination. A mapped surface is on the first
// output until told otherwise; the newest window has the keyboard.
//
//   wayland_scale_compositor [--fractional PER_120] [--touch] SCALE...
//
// One output per SCALE. It prints "ready SOCKET" (the name for WAYLAND_DISPLAY, in
// XDG_RUNTIME_DIR) and then takes one command a line on standard input, answering each:
//
//   enter N        every mapped surface leaves its output and enters output N (from 1): "ok"
//   remove N       output N's global goes away, as an unplugged monitor's, with no leave: "ok"
//   scale PER_120  a new preferred fractional scale for every surface: "ok"
//   size W H       the first window resized to W by H of the compositor's units, as the user
//                  drags its edge: a configure with that size: "ok"
//   key KEY...     each key pressed and released, in xdotool's notation: "ok"
//   picture FILE [frame|top|popup]
//                  the latest picture of the first window (frame), the newest other window
//                  (top) or the newest pop-up as a PPM file; "ok WIDTH HEIGHT BUFFER_SCALE
//                  DESTINATION_WIDTH DESTINATION_HEIGHT" (-1 -1: no destination) and, for a
//                  pop-up, its X Y from its parent in the compositor's units; "none" before
//                  there is one
//   first          the same numbers of the first window's first picture (its size when the
//                  compositor first showed it)
//   touch F X Y [frame|top|popup]
//                  finger F (from 0) down at X Y (the compositor's units) of that window, as
//                  `picture` chooses it: "ok SERIAL" (the down event's serial), "none" without
//                  one
//   touch-move F X Y  finger F moves to X Y of the window it went down on: "ok"
//   touch-up F     finger F lifts: "ok"
//   touch-cancel   the compositor takes every finger down for itself: "ok"
//   moved          "ok SERIAL": the serial of the latest xdg_toplevel.move; "none" before one
//   error          a protocol error on the first window's xdg_surface, which ends the client's
//                  connection: "ok"
//   dismiss        the newest pop-up configured anew and dismissed in one go, as wlroots does
//                  when the keyboard goes to another window while it is open: its configure
//                  and popup_done reach the client together, and its xdg_surface has no role
//                  from then on, so that an ack or a commit on it is a protocol error: "ok",
//                  "none" without a pop-up
//   quit           (as does the end of standard input)
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <wayland-server.h>

#include "fractional-scale-v1-server.h"
#include "key_presses.h"
#include "viewporter-server.h"
#include "xdg-shell-server.h"

namespace {

// Requests reach one function per kind of object, by name, through a dispatcher: a test tool
// needs a few of them and ignores the rest.
using Handler = void (*)(wl_resource* resource, std::string_view request, wl_argument* args);
// What a resource does with its requests. make() hands libwayland the address of a Kind and not a
// copy, so a Kind has to outlive the resources made with it; those here are constants at namespace
// scope. A null `handle` makes an object that accepts its requests and does nothing with them.
struct Kind {
    Handler handle;
};

// libwayland calls this for a request on a resource set up by make(), with that resource's Kind as
// the first argument and the resource as `target`. Looking requests up by name spares the tool the
// full table of function pointers that each interface would otherwise need.
int dispatch(const void* kind, void* target, std::uint32_t, const wl_message* message,
             wl_argument* args) {
    auto* resource = static_cast<wl_resource*>(target);
    const std::string_view request = message->name;
    // Both names are destructor requests, so they are treated alike for every kind.
    // wl_resource_destroy runs the `destroyed` callback given to make(), which is where clean-up
    // belongs; the return comes before the handler because the resource is gone by then.
    if (request == "destroy" || request == "release") {
        wl_resource_destroy(resource);
        return 0;
    }
    if (const Handler handle = static_cast<const Kind*>(kind)->handle)
        handle(resource, request, args);
    return 0;
}

// Creates the object under the id the client chose and ties it to a Kind. `data` is what
// wl_resource_get_user_data returns later, and `destroyed` runs however the resource ends, by
// request or by disconnection. On failure the client gets a no-memory error, `destroyed` does not
// run, and the caller has to undo whatever it prepared.
wl_resource* make(wl_client* client, const wl_interface* interface, int version, std::uint32_t id,
                  const Kind& kind, void* data, wl_resource_destroy_func_t destroyed = nullptr) {
    wl_resource* resource = wl_resource_create(client, interface, version, id);
    if (!resource) {
        wl_client_post_no_memory(client);
        return nullptr;
    }
    wl_resource_set_dispatcher(resource, dispatch, &kind, data, destroyed);
    return resource;
}

const Kind ignored{nullptr};

// `remove` sets `global` to null but keeps the entry, because Surface::output and the N of the
// commands are positions in g.outputs and would shift if it were erased. `resources` has one entry
// per bind, possibly from several clients.
struct Output {
    wl_global* global = nullptr;
    int scale = 1;
    std::vector<wl_resource*> resources;
};

// A wl_surface with the state a commit has applied, the state waiting for the next commit, and the
// add-on objects made for it. Resources, g.focus and g.touched hold plain pointers to it, so it
// must not move: it lives in a std::list.
struct Surface {
    wl_resource* resource = nullptr;
    // Set by attach and cleared by the commit that takes the buffer. While it is non-null,
    // `buffer_gone` is linked into the buffer's destroy signal; the two must change together, or
    // the list keeps a link into a surface that may be gone.
    wl_resource* pending_buffer = nullptr;
    bool attached = false;
    wl_listener buffer_gone{};
    int pending_scale = 1, buffer_scale = 1;
    int pending_width = -1, pending_height = -1, destination_width = -1, destination_height = -1;
    // Rows lie one after another without the buffer's stride padding: pixel (x, y) is at y * width
    // + x.
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    std::string first; // the first picture's numbers, as `picture` answers them
    wl_resource* xdg = nullptr;
    wl_resource* toplevel = nullptr;
    wl_resource* popup = nullptr;
    int popup_x = 0, popup_y = 0, popup_width = 0, popup_height = 0; // from the positioner
    wl_resource* viewport = nullptr;
    wl_resource* fractional = nullptr;
    // Set once the first configure has been sent, so that later commits do not send it again.
    bool configured = false;
    bool mapped = false;
    bool dismissed = false; // a pop-up the compositor took its role from
    // An index into g.outputs, from 0; -1 until the surface is mapped with an output to go to.
    int output = -1;
    std::vector<wl_resource*> callbacks;
};

// What xdg_positioner was told.
struct Positioner {
    int width = 0, height = 0;
    int anchor_x = 0, anchor_y = 0, anchor_width = 0, anchor_height = 0;
    std::uint32_t anchor = 0, gravity = 0;
    int offset_x = 0, offset_y = 0;
};

// Everything the callbacks share, since libwayland calls them as plain functions. Surfaces and
// positioners are in lists because resources carry their addresses as user data, and a vector
// would move them as it grew.
struct Compositor {
    wl_display* display = nullptr;
    std::list<Positioner> positioners;
    std::vector<wl_resource*> keyboards;
    std::vector<wl_resource*> touches;
    bool touch_screen = false;             // the seat offers one
    std::map<int, const Surface*> touched; // where each finger down is
    std::uint32_t move_serial = 0;         // of the latest move request, 0 for none
    Surface* focus = nullptr;
    std::unique_ptr<KeyPresses> keys;
    std::vector<std::unique_ptr<Output>> outputs;
    std::list<Surface> surfaces;
    int preferred = 0; // 0: no fractional scale offered
    // Bytes read from standard input that do not yet make a whole line.
    std::string input;
} g;

// Gives null for a null resource and also for an add-on whose wl_surface was destroyed first,
// since surface_destroyed clears the add-on's user data. Handlers of add-on objects therefore have
// to check the result before using it.
Surface* surface_of(wl_resource* resource) {
    return resource ? static_cast<Surface*>(wl_resource_get_user_data(resource)) : nullptr;
}

// Events about an output must name the client's own wl_output object, so this looks for one the
// client bound. It is null if the client has not bound that output, and the caller then sends
// nothing.
wl_resource* output_resource(const Output& output, wl_client* client) {
    for (wl_resource* resource : output.resources)
        if (wl_resource_get_client(resource) == client)
            return resource;
    return nullptr;
}

// Moves the keyboard to `surface`, or to none if it is null. Each keyboard of the old window's
// client gets a leave and each of the new one's an enter; when one client owns both, leave comes
// first. The old surface's resource is used here, so g.focus must still be alive or already be
// null.
void focus(Surface* surface) {
    if (g.focus == surface)
        return;
    wl_array none;
    wl_array_init(&none);
    for (wl_resource* keyboard : g.keyboards) {
        wl_client* client = wl_resource_get_client(keyboard);
        if (g.focus && wl_resource_get_client(g.focus->resource) == client)
            wl_keyboard_send_leave(keyboard, wl_display_next_serial(g.display), g.focus->resource);
        if (surface && wl_resource_get_client(surface->resource) == client)
            wl_keyboard_send_enter(keyboard, wl_display_next_serial(g.display), surface->resource,
                                   &none);
    }
    wl_array_release(&none);
    g.focus = surface;
}

// The newest window left has the keyboard.
void focus_newest(const Surface* except) {
    // New surfaces are appended to g.surfaces, so the last match is the newest. `except` is the
    // surface being destroyed, which is still in the list at this point.
    Surface* newest = nullptr;
    for (Surface& surface : g.surfaces)
        if (&surface != except && surface.toplevel && surface.mapped)
            newest = &surface;
    // Cleared before focus() runs so that no leave event names a surface whose resource is being
    // destroyed.
    if (g.focus == except)
        g.focus = nullptr;
    focus(newest);
}

// Moves a surface from its present output to g.outputs[index], which must exist. No leave is sent
// for an output that `remove` took away, as its global is null by then. The index is recorded even
// when the client has not bound the output and so gets no enter.
void put_on(Surface& surface, int index) {
    wl_client* client = wl_resource_get_client(surface.resource);
    if (surface.output >= 0 && g.outputs[surface.output]->global)
        if (wl_resource* left = output_resource(*g.outputs[surface.output], client))
            wl_surface_send_leave(surface.resource, left);
    surface.output = index;
    if (wl_resource* entered = output_resource(*g.outputs[index], client))
        wl_surface_send_enter(surface.resource, entered);
}

// Copies the attached picture into `pixels`, so the buffer can go back to the client at once
// rather than be held until the next commit. With no buffer attached the previous picture stays as
// it was.
void take_buffer(Surface& surface) {
    wl_shm_buffer* shm =
        surface.pending_buffer ? wl_shm_buffer_get(surface.pending_buffer) : nullptr;
    if (shm) {
        surface.width = wl_shm_buffer_get_width(shm);
        surface.height = wl_shm_buffer_get_height(shm);
        const int stride = wl_shm_buffer_get_stride(shm);
        surface.pixels.assign(static_cast<std::size_t>(surface.width) * surface.height, 0);
        // libwayland needs reads of a client's pool bracketed by begin and end: if the file behind
        // the pool is shorter than the client claimed, the fault is turned into a protocol error
        // instead of ending this process.
        wl_shm_buffer_begin_access(shm);
        const auto* data = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
        // The copy goes row by row because the stride may exceed four bytes per pixel. With width
        // 3 and stride 16, 12 bytes are taken from offset 0, then 12 from offset 16, and they land
        // at pixels 0 and 3.
        for (int y = 0; y < surface.height; ++y)
            std::memcpy(&surface.pixels[static_cast<std::size_t>(y) * surface.width],
                        data + static_cast<std::size_t>(y) * stride,
                        static_cast<std::size_t>(surface.width) * 4);
        wl_shm_buffer_end_access(shm);
        wl_buffer_send_release(surface.pending_buffer);
    }
    // The buffer can outlive this commit and be attached again or destroyed later, so the listener
    // has to leave its list before the pointer is forgotten.
    if (surface.pending_buffer)
        wl_list_remove(&surface.buffer_gone.link);
    surface.pending_buffer = nullptr;
}

// The part of the answer that `picture` and `first` have in common. commit() also stores it in
// Surface::first.
std::string numbers(const Surface& surface) {
    std::ostringstream answer;
    answer << surface.width << ' ' << surface.height << ' ' << surface.buffer_scale << ' '
           << surface.destination_width << ' ' << surface.destination_height;
    return answer.str();
}

// A posted error is fatal to the client's connection. `surface.xdg` must not be null: commit()
// tests it, and ack_configure arrives on an xdg_surface.
void no_role(const Surface& surface) {
    wl_resource_post_error(surface.xdg, XDG_SURFACE_ERROR_NOT_CONSTRUCTED,
                           "xdg_surface must have a role");
}

// Applies the pending state. A window usually needs two commits to appear: the first, with a role
// but no buffer, is answered with a configure, and the next, with a buffer, maps it. Scale and
// destination are copied along with the buffer so that a picture and its numbers always belong to
// the same commit.
void commit(Surface& surface) {
    if (surface.dismissed && surface.xdg)
        return no_role(surface);
    // Read before take_buffer, which sets pending_buffer to null.
    const bool had_buffer = surface.attached && surface.pending_buffer;
    if (surface.attached)
        take_buffer(surface);
    surface.attached = false;
    surface.buffer_scale = surface.pending_scale;
    surface.destination_width = surface.pending_width;
    surface.destination_height = surface.pending_height;
    // The role's configure goes first and xdg_surface.configure closes the group with the serial
    // to acknowledge. A toplevel gets 0 by 0, which leaves the size to the client; a pop-up gets
    // the place and size that place_popup worked out.
    if (surface.xdg && (surface.toplevel || surface.popup) && !surface.configured) {
        if (surface.toplevel) {
            wl_array states;
            wl_array_init(&states);
            xdg_toplevel_send_configure(surface.toplevel, 0, 0, &states);
            wl_array_release(&states);
        } else {
            xdg_popup_send_configure(surface.popup, surface.popup_x, surface.popup_y,
                                     surface.popup_width, surface.popup_height);
        }
        xdg_surface_send_configure(surface.xdg, wl_display_next_serial(g.display));
        surface.configured = true;
    }
    // Happens once per surface, since nothing sets `mapped` back to false. Code that looks for a
    // window or a pop-up therefore tests the role pointer too, which is cleared when the role
    // object is destroyed.
    if (had_buffer && !surface.mapped && (surface.toplevel || surface.popup)) {
        surface.mapped = true;
        // Taken after the scale and destination were updated above, so it describes this commit's
        // picture.
        surface.first = numbers(surface);
        // The first output that has not been removed; if none is left, `output` stays -1 and no
        // enter is sent.
        for (std::size_t i = 0; i < g.outputs.size(); ++i)
            if (g.outputs[i]->global) {
                put_on(surface, static_cast<int>(i));
                break;
            }
        if (surface.toplevel)
            focus(&surface);
    }
    // Nothing is drawn, so there is no frame to wait for: callbacks are answered on the commit
    // itself and the client may go on to its next picture at once. `done` ends a wl_callback, so
    // its resource is destroyed with it.
    for (wl_resource* callback : surface.callbacks) {
        wl_callback_send_done(callback, 0);
        wl_resource_destroy(callback);
    }
    surface.callbacks.clear();
}

// Runs if the client destroys a buffer between attach and commit. The listener is a member of
// Surface, so wl_container_of finds the surface from its address. The commit that follows then
// sees no buffer and leaves the picture unchanged.
void buffer_destroyed(wl_listener* listener, void*) {
    Surface* surface = wl_container_of(listener, surface, buffer_gone);
    wl_list_remove(&surface->buffer_gone.link);
    surface->pending_buffer = nullptr;
}

// A surface's add-on objects outlive it only as inert resources.
void addon_destroyed(wl_resource* resource) {
    if (Surface* surface = surface_of(resource)) {
        // One callback serves five kinds of object, so it finds which pointer to clear by
        // comparing. A resource that has since been replaced in its field matches none, and the
        // newer one stays recorded.
        for (wl_resource** addon : {&surface->xdg, &surface->toplevel, &surface->popup,
                                    &surface->viewport, &surface->fractional})
            if (*addon == resource)
                *addon = nullptr;
    }
}

// Removes every pointer to the surface before erasing it. When a client disconnects, its add-ons
// may be destroyed before or after the surface; clearing their user data here lets addon_destroyed
// work in either order.
void surface_destroyed(wl_resource* resource) {
    auto it = std::find_if(g.surfaces.begin(), g.surfaces.end(),
                           [&](const Surface& s) { return s.resource == resource; });
    if (it == g.surfaces.end())
        return;
    for (wl_resource* addon : {it->xdg, it->toplevel, it->popup, it->viewport, it->fractional})
        if (addon)
            wl_resource_set_user_data(addon, nullptr);
    // Done while the surface is still in the list, because focus_newest compares addresses with it
    // to leave it out.
    if (g.focus == &*it)
        focus_newest(&*it);
    // A finger on a surface that is gone is forgotten, so a later touch-move or touch-up for it
    // answers with an error instead of following a dangling pointer.
    std::erase_if(g.touched, [&](const auto& finger) { return finger.second == &*it; });
    if (it->pending_buffer)
        wl_list_remove(&it->buffer_gone.link);
    g.surfaces.erase(it);
}

// Unlike the add-ons' handlers, this needs no null check: a wl_surface's user data is set when it
// is created and stays until the resource is destroyed. Requests not named here, such as damage,
// have no effect.
void handle_surface(wl_resource* resource, std::string_view request, wl_argument* args) {
    Surface* surface = surface_of(resource);
    if (request == "attach") {
        // A second attach before a commit replaces the first, so the listener must leave the old
        // buffer's list before it is linked into the new one's.
        if (surface->pending_buffer)
            wl_list_remove(&surface->buffer_gone.link);
        // An object argument arrives as a wl_object pointer, which is the start of the
        // wl_resource; the cast goes through void* to get from one to the other. It is null when
        // the client attaches no buffer.
        surface->pending_buffer = static_cast<wl_resource*>(static_cast<void*>(args[0].o));
        surface->attached = true;
        if (surface->pending_buffer) {
            surface->buffer_gone.notify = buffer_destroyed;
            wl_resource_add_destroy_listener(surface->pending_buffer, &surface->buffer_gone);
        }
    } else if (request == "frame") {
        if (wl_resource* callback = wl_resource_create(wl_resource_get_client(resource),
                                                       &wl_callback_interface, 1, args[0].n))
            surface->callbacks.push_back(callback);
    } else if (request == "set_buffer_scale") {
        surface->pending_scale = args[0].i;
    } else if (request == "commit") {
        commit(*surface);
    }
}
const Kind surface_kind{handle_surface};

void handle_compositor(wl_resource* resource, std::string_view request, wl_argument* args) {
    wl_client* client = wl_resource_get_client(resource);
    if (request == "create_surface") {
        // The entry is made first because the resource needs its final address as user data; it is
        // taken back if the resource cannot be created.
        Surface& surface = g.surfaces.emplace_back();
        surface.resource = make(client, &wl_surface_interface, wl_resource_get_version(resource),
                                args[0].n, surface_kind, &surface, surface_destroyed);
        if (!surface.resource)
            g.surfaces.pop_back();
    } else if (request == "create_region") {
        make(client, &wl_region_interface, 1, args[0].n, ignored, nullptr);
    }
}
const Kind compositor_kind{handle_compositor};

Surface* surface_argument(wl_argument& arg) {
    return surface_of(static_cast<wl_resource*>(static_cast<void*>(arg.o)));
}

// The point of the anchor rectangle the anchor names, and the pop-up on the side the gravity
// names (the enums' values: none, top, bottom, left, right, then the corners).
void place_popup(Surface& surface, const Positioner& p) {
    // Reduces an edge or corner to one axis: -1 is left, 1 is right, 0 is centred. Top left (5)
    // and bottom left (6) both count as left. `vertical` does the same with -1 for top and 1 for
    // bottom.
    auto horizontal = [](std::uint32_t edge) {
        return edge == 3 || edge == 5 || edge == 6   ? -1
               : edge == 4 || edge == 7 || edge == 8 ? 1
                                                     : 0;
    };
    auto vertical = [](std::uint32_t edge) {
        return edge == 1 || edge == 5 || edge == 7   ? -1
               : edge == 2 || edge == 6 || edge == 8 ? 1
                                                     : 0;
    };
    const int ax = horizontal(p.anchor), ay = vertical(p.anchor);
    const int gx = horizontal(p.gravity), gy = vertical(p.gravity);
    // Worked example: a rectangle at 10,20 of 40 by 30, anchor bottom left (6), gravity bottom
    // right (8), pop-up 100 by 50. The anchor point is 10, 20 + 30 = 50, and the gravity moves
    // nothing, so the pop-up is at 10,50. With gravity bottom (2) it would be centred at x = 10 -
    // 50 = -40. The result is not shifted to keep it on an output.
    int x = p.anchor_x + (ax < 0 ? 0 : ax > 0 ? p.anchor_width : p.anchor_width / 2);
    int y = p.anchor_y + (ay < 0 ? 0 : ay > 0 ? p.anchor_height : p.anchor_height / 2);
    x += gx < 0 ? -p.width : gx > 0 ? 0 : -p.width / 2;
    y += gy < 0 ? -p.height : gy > 0 ? 0 : -p.height / 2;
    surface.popup_x = x + p.offset_x;
    surface.popup_y = y + p.offset_y;
    surface.popup_width = p.width;
    surface.popup_height = p.height;
}

// Only records the values. place_popup reads them at get_popup, so the order of these requests
// does not matter and changes after that do not move the pop-up.
void handle_positioner(wl_resource* resource, std::string_view request, wl_argument* args) {
    auto* p = static_cast<Positioner*>(wl_resource_get_user_data(resource));
    if (request == "set_size") {
        p->width = args[0].i;
        p->height = args[1].i;
    } else if (request == "set_anchor_rect") {
        p->anchor_x = args[0].i;
        p->anchor_y = args[1].i;
        p->anchor_width = args[2].i;
        p->anchor_height = args[3].i;
    } else if (request == "set_anchor") {
        p->anchor = args[0].u;
    } else if (request == "set_gravity") {
        p->gravity = args[0].u;
    } else if (request == "set_offset") {
        p->offset_x = args[0].i;
        p->offset_y = args[1].i;
    }
}
const Kind positioner_kind{handle_positioner};

void positioner_destroyed(wl_resource* resource) {
    const auto* p = static_cast<const Positioner*>(wl_resource_get_user_data(resource));
    // Compared by address, since two positioners may hold equal values.
    std::erase_if(g.positioners, [p](const Positioner& q) { return &q == p; });
}

void handle_toplevel(wl_resource*, std::string_view request, wl_argument* args) {
    // The arguments of move are the seat and the serial of the event that began it. Keeping the
    // serial lets a test compare it with the one `touch` answered; the window itself is not moved.
    if (request == "move")
        g.move_serial = args[1].u;
}
const Kind toplevel_kind{handle_toplevel};

void handle_xdg_surface(wl_resource* resource, std::string_view request, wl_argument* args) {
    Surface* surface = surface_of(resource);
    wl_client* client = wl_resource_get_client(resource);
    const int version = wl_resource_get_version(resource);
    if (request == "get_toplevel") {
        // The object is made even when the surface is already gone, because the client has taken
        // the id and may send requests on it.
        wl_resource* toplevel = make(client, &xdg_toplevel_interface, version, args[0].n,
                                     toplevel_kind, surface, addon_destroyed);
        if (surface)
            surface->toplevel = toplevel;
    } else if (request == "get_popup") {
        wl_resource* popup = make(client, &xdg_popup_interface, version, args[0].n, ignored,
                                  surface, addon_destroyed);
        // Argument 1 is the parent, which is not used: the position worked out is already relative
        // to it. The positioner's values are turned into a place here, so the client may destroy
        // it straight after.
        const auto* positioner = static_cast<const Positioner*>(
            wl_resource_get_user_data(static_cast<wl_resource*>(static_cast<void*>(args[2].o))));
        if (surface && positioner) {
            surface->popup = popup;
            place_popup(*surface, *positioner);
        }
    } else if (request == "ack_configure") {
        // Acknowledging the configure that came with the dismissal is as much an error as a commit
        // is; see commit().
        if (surface && surface->dismissed)
            no_role(*surface);
    }
}
const Kind xdg_surface_kind{handle_xdg_surface};

void handle_wm_base(wl_resource* resource, std::string_view request, wl_argument* args) {
    wl_client* client = wl_resource_get_client(resource);
    const int version = wl_resource_get_version(resource);
    if (request == "create_positioner") {
        Positioner& positioner = g.positioners.emplace_back();
        if (!make(client, &xdg_positioner_interface, version, args[0].n, positioner_kind,
                  &positioner, positioner_destroyed))
            g.positioners.pop_back();
    } else if (request == "get_xdg_surface") {
        Surface* surface = surface_argument(args[1]);
        wl_resource* xdg = make(client, &xdg_surface_interface, version, args[0].n,
                                xdg_surface_kind, surface, addon_destroyed);
        if (surface)
            surface->xdg = xdg;
    }
}
const Kind wm_base_kind{handle_wm_base};

// The destination waits for the next commit, like the buffer scale. Passing -1 -1 takes it away
// again, which is also the initial value. Other requests, such as set_source, are ignored.
void handle_viewport(wl_resource* resource, std::string_view request, wl_argument* args) {
    Surface* surface = surface_of(resource);
    if (request == "set_destination" && surface) {
        surface->pending_width = args[0].i;
        surface->pending_height = args[1].i;
    }
}
const Kind viewport_kind{handle_viewport};

void handle_viewporter(wl_resource* resource, std::string_view request, wl_argument* args) {
    if (request != "get_viewport")
        return;
    Surface* surface = surface_argument(args[1]);
    wl_resource* viewport = make(wl_resource_get_client(resource), &wp_viewport_interface, 1,
                                 args[0].n, viewport_kind, surface, addon_destroyed);
    if (surface)
        surface->viewport = viewport;
}
const Kind viewporter_kind{handle_viewporter};

void handle_fractional_scales(wl_resource* resource, std::string_view request, wl_argument* args) {
    if (request != "get_fractional_scale")
        return;
    Surface* surface = surface_argument(args[1]);
    wl_resource* fractional =
        make(wl_resource_get_client(resource), &wp_fractional_scale_v1_interface, 1, args[0].n,
             ignored, surface, addon_destroyed);
    if (!surface || !fractional)
        return;
    surface->fractional = fractional;
    // Told as soon as the object exists, so that a client can draw its first picture at the right
    // scale. The unit is 1/120: 180 means 1.5.
    wp_fractional_scale_v1_send_preferred_scale(fractional, g.preferred);
}
const Kind fractional_scales_kind{handle_fractional_scales};

void keyboard_destroyed(wl_resource* resource) {
    std::erase(g.keyboards, resource);
}

// Gives a new keyboard what it needs before any key: the keymap, the repeat rate and, if this
// client's window already has the focus, an enter.
void add_keyboard(wl_client* client, int version, std::uint32_t id) {
    wl_resource* keyboard =
        make(client, &wl_keyboard_interface, version, id, ignored, nullptr, keyboard_destroyed);
    if (!keyboard)
        return;
    g.keyboards.push_back(keyboard);
    const std::string keymap = g.keys->keymap_text();
    // The keymap travels as a file descriptor the client maps. Its size includes the terminating
    // zero byte. libwayland duplicates the descriptor when the event is sent, so this copy is
    // closed either way.
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd >= 0 &&
        write(fd, keymap.c_str(), keymap.size() + 1) == static_cast<ssize_t>(keymap.size() + 1))
        wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                static_cast<std::uint32_t>(keymap.size() + 1));
    if (fd >= 0)
        close(fd);
    // Keys held do not repeat: each press is one.
    if (version >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION)
        wl_keyboard_send_repeat_info(keyboard, 0, 0);
    // focus() returns early when the window has not changed, so a keyboard made after the window
    // got the focus would otherwise not hear of it.
    if (g.focus && wl_resource_get_client(g.focus->resource) == client) {
        wl_array none;
        wl_array_init(&none);
        wl_keyboard_send_enter(keyboard, wl_display_next_serial(g.display), g.focus->resource,
                               &none);
        wl_array_release(&none);
    }
}

// Given to KeyPresses::press, which calls it for every key that goes down or up. Requests from
// clients are not handled while a command runs, so the focus cannot change between a press and its
// release.
void send_key(std::uint32_t code, bool pressed, const KeyModifiers& mods) {
    if (!g.focus)
        return;
    wl_client* client = wl_resource_get_client(g.focus->resource);
    static std::uint32_t time = 0;
    for (wl_resource* keyboard : g.keyboards)
        if (wl_resource_get_client(keyboard) == client) {
            // The time rises by 10 with every event sent, so no two key events share a timestamp.
            wl_keyboard_send_key(keyboard, wl_display_next_serial(g.display), time += 10, code,
                                 pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                         : WL_KEYBOARD_KEY_STATE_RELEASED);
            wl_keyboard_send_modifiers(keyboard, wl_display_next_serial(g.display), mods.depressed,
                                       mods.latched, mods.locked, mods.group);
        }
}

void touch_destroyed(wl_resource* resource) {
    std::erase(g.touches, resource);
}

// Sends `send` to every touch of the client that owns the touched surface, then a frame.
template <typename Send> void to_touches(const Surface& surface, Send send) {
    wl_client* client = wl_resource_get_client(surface.resource);
    for (wl_resource* touch : g.touches)
        if (wl_resource_get_client(touch) == client) {
            send(touch);
            wl_touch_send_frame(touch);
        }
}

// A clock for touch events, separate from the one in send_key; each call moves it on by 10.
std::uint32_t touch_time() {
    static std::uint32_t time = 0;
    return time += 10;
}

void handle_seat(wl_resource* resource, std::string_view request, wl_argument* args) {
    wl_client* client = wl_resource_get_client(resource);
    const int version = wl_resource_get_version(resource);
    if (request == "get_pointer")
        make(client, &wl_pointer_interface, version, args[0].n, ignored, nullptr);
    else if (request == "get_keyboard")
        add_keyboard(client, version, args[0].n);
    else if (request == "get_touch")
        if (wl_resource* touch = make(client, &wl_touch_interface, version, args[0].n, ignored,
                                      nullptr, touch_destroyed))
            g.touches.push_back(touch);
}
const Kind seat_kind{handle_seat};

// The interface and the Kind are template arguments, so each global gets its own bind function and
// needs no data pointer. The seat is the one global served here that must speak first: a client
// waits for its capabilities before asking for a keyboard or touch.
template <const wl_interface* interface, const Kind* kind>
void bind_plain(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = make(client, interface, static_cast<int>(version), id, *kind, nullptr);
    if (resource && interface == &wl_seat_interface) {
        wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_KEYBOARD |
                                                (g.touch_screen ? WL_SEAT_CAPABILITY_TOUCH : 0));
        if (version >= WL_SEAT_NAME_SINCE_VERSION)
            wl_seat_send_name(resource, "seat0");
    }
}

void output_resource_destroyed(wl_resource* resource) {
    // The resources carry no user data, so every output is searched; the resource is in one at
    // most.
    for (auto& output : g.outputs)
        std::erase(output->resources, resource);
}

// Describes the output to the client that binds it. The events newer than version 1 are sent only
// if the client bound a high enough version, and `done` comes last because it tells the client
// that the set is complete. Every output has the same mode and position; only the scale differs.
void bind_output(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    auto* output = static_cast<Output*>(data);
    wl_resource* resource = make(client, &wl_output_interface, static_cast<int>(version), id,
                                 ignored, nullptr, output_resource_destroyed);
    if (!resource)
        return;
    output->resources.push_back(resource);
    wl_output_send_geometry(resource, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "test", "output",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, 1920, 1080,
                        60000);
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION)
        wl_output_send_scale(resource, output->scale);
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION)
        wl_output_send_done(resource);
}

// Writes a binary PPM: a text header, then three bytes per pixel. False means that the file could
// not be opened or closed.
bool write_picture(const Surface& surface, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", surface.width, surface.height);
    std::vector<unsigned char> row(static_cast<std::size_t>(surface.width) * 3);
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) {
            const std::uint32_t pixel =
                surface.pixels[static_cast<std::size_t>(y) * surface.width + x];
            // Red, green and blue are the lower three bytes of the word and the top byte is
            // dropped: 0xFF336699 becomes 33 66 99.
            row[x * 3] = static_cast<unsigned char>(pixel >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(pixel);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0;
}

// The first window (frame), the newest other window (top) or the newest pop-up.
const Surface* chosen_surface(const std::string& which) {
    // The first mapped window in the list is always taken as `frame`, so it is not a candidate for
    // `top`, even when it is the only one. If it is destroyed, the next oldest takes its place.
    // Anything other than "frame" or "top" means the newest pop-up.
    const Surface* chosen = nullptr;
    const Surface* frame = nullptr;
    for (const Surface& surface : g.surfaces) {
        if (!surface.mapped)
            continue;
        if (surface.toplevel && !frame)
            frame = &surface;
        else if (which == "top" ? surface.toplevel != nullptr : surface.popup != nullptr)
            chosen = &surface;
    }
    return which == "frame" ? frame : chosen;
}

// Output numbers start at 1. A removed output is no longer valid, so removing it twice or entering
// it is an error.
bool valid_output(int n) {
    return n >= 1 && n <= static_cast<int>(g.outputs.size()) && g.outputs[n - 1]->global;
}

// Carries out one command and returns the line to answer. "ok" means that the events are queued,
// not that the client has acted on them; on_input sends them out.
std::string run(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "enter" || command == "remove") {
        int n = 0;
        if (!(words >> n) || !valid_output(n))
            return "error: no output " + std::to_string(n);
        if (command == "enter") {
            for (Surface& surface : g.surfaces)
                if (surface.mapped && surface.output != n - 1)
                    put_on(surface, n - 1);
        } else {
            wl_global_destroy(g.outputs[n - 1]->global);
            // Null marks the output as removed for put_on, valid_output and commit(). Surfaces
            // keep its index until an `enter` moves them.
            g.outputs[n - 1]->global = nullptr;
        }
        return "ok";
    }
    if (command == "scale") {
        int per_120 = 0;
        // g.preferred is 0 without --fractional, and then no client can have a fractional scale
        // object to tell. The new value is also what surfaces made later are told.
        if (!(words >> per_120) || per_120 <= 0 || g.preferred == 0)
            return "error: no fractional scale to change";
        g.preferred = per_120;
        for (Surface& surface : g.surfaces)
            if (surface.fractional)
                wp_fractional_scale_v1_send_preferred_scale(surface.fractional, per_120);
        return "ok";
    }
    if (command == "size") {
        int width = 0, height = 0;
        if (!(words >> width >> height) || width <= 0 || height <= 0)
            return "error: no size";
        // The same window that chosen_surface calls `frame`.
        const auto frame = std::ranges::find_if(
            g.surfaces, [](const Surface& surface) { return surface.mapped && surface.toplevel; });
        if (frame == g.surfaces.end())
            return "error: no window to resize";
        wl_array states;
        wl_array_init(&states);
        xdg_toplevel_send_configure(frame->toplevel, width, height, &states);
        wl_array_release(&states);
        xdg_surface_send_configure(frame->xdg, wl_display_next_serial(g.display));
        return "ok";
    }
    if (command == "error") {
        const auto frame = std::ranges::find_if(
            g.surfaces, [](const Surface& surface) { return surface.mapped && surface.toplevel; });
        if (frame == g.surfaces.end())
            return "error: no window";
        wl_resource_post_error(frame->xdg, XDG_SURFACE_ERROR_NOT_CONSTRUCTED,
                               "a protocol error the test asked for");
        return "ok";
    }
    if (command == "dismiss") {
        Surface* popup = nullptr;
        for (Surface& surface : g.surfaces)
            if (surface.mapped && surface.popup && surface.xdg && !surface.dismissed)
                popup = &surface;
        if (!popup)
            return "none";
        // All three events are queued before on_input flushes, so the client can receive them
        // together and still be about to acknowledge the configure when the pop-up is already
        // dismissed.
        xdg_popup_send_configure(popup->popup, popup->popup_x, popup->popup_y, popup->popup_width,
                                 popup->popup_height);
        xdg_surface_send_configure(popup->xdg, wl_display_next_serial(g.display));
        xdg_popup_send_popup_done(popup->popup);
        // From here on commit() and ack_configure post an error for this surface. The flag also
        // keeps a second `dismiss` from choosing it again.
        popup->dismissed = true;
        return "ok";
    }
    if (command == "key") {
        std::string error;
        // Stops at the first name that cannot be pressed; the keys before it have already been
        // sent.
        for (std::string token; words >> token && error.empty();)
            g.keys->press(token, error, send_key);
        return error.empty() ? "ok" : "error: " + error;
    }
    if (command == "picture" || command == "first") {
        std::string path, which = "frame";
        // Both words are optional to the parser: if the second is missing, the extraction fails
        // and `which` keeps "frame".
        words >> path >> which;
        if (command == "first")
            which = "frame";
        const Surface* chosen = chosen_surface(which);
        if (!chosen)
            return "none";
        if (command == "first")
            return "ok " + chosen->first;
        if (!write_picture(*chosen, path))
            return "error: cannot write " + path;
        std::string answer = "ok " + numbers(*chosen);
        if (chosen->popup)
            answer += " " + std::to_string(chosen->popup_x) + " " + std::to_string(chosen->popup_y);
        return answer;
    }
    if (command == "touch" || command == "touch-move" || command == "touch-up") {
        int finger = -1;
        double x = 0, y = 0;
        std::string which = "frame";
        // touch-up needs only the finger; the other two need a point as well.
        if (!(words >> finger) || finger < 0 || (command != "touch-up" && !(words >> x >> y)))
            return "error: no finger or no point";
        words >> which;
        const auto down = g.touched.find(finger);
        // `touch` needs the finger up, the other two need it down. With finger 0 already down,
        // `touch 0` answers "none"; with finger 1 up, `touch-up 1` is an error. Without a touch
        // screen every one of them is refused.
        if (!g.touch_screen || (command == "touch") != (down == g.touched.end()))
            return command == "touch" ? "none"
                                      : "error: finger " + std::to_string(finger) + " is not down";
        const wl_fixed_t fx = wl_fixed_from_double(x), fy = wl_fixed_from_double(y);
        if (command == "touch-move") {
            // A finger belongs to the surface it went down on until it lifts, whatever window is
            // newer by then, so motion and up go to the recorded surface.
            to_touches(*down->second, [&](wl_resource* t) {
                wl_touch_send_motion(t, touch_time(), finger, fx, fy);
            });
            return "ok";
        }
        if (command == "touch-up") {
            to_touches(*down->second, [&](wl_resource* t) {
                wl_touch_send_up(t, wl_display_next_serial(g.display), touch_time(), finger);
            });
            g.touched.erase(down);
            return "ok";
        }
        const Surface* surface = chosen_surface(which);
        if (!surface)
            return "none";
        g.touched[finger] = surface;
        // Taken once and shared by all of the client's touches, so that the serial in the answer
        // is the one the client saw whichever object it listens to.
        const std::uint32_t serial = wl_display_next_serial(g.display);
        to_touches(*surface, [&](wl_resource* t) {
            wl_touch_send_down(t, serial, touch_time(), surface->resource, finger, fx, fy);
        });
        return "ok " + std::to_string(serial);
    }
    if (command == "touch-cancel") {
        for (const auto& [finger, surface] : g.touched)
            for (wl_resource* t : g.touches)
                if (wl_resource_get_client(t) == wl_resource_get_client(surface->resource))
                    wl_touch_send_cancel(t);
        // The fingers count as up afterwards: a touch-up for one of them is an error until it goes
        // down again.
        g.touched.clear();
        return "ok";
    }
    if (command == "moved")
        return g.move_serial ? "ok " + std::to_string(g.move_serial) : "none";
    if (command == "quit") {
        // Only asks the loop to end; wl_display_run returns after on_input has printed this
        // answer.
        wl_display_terminate(g.display);
        return "ok";
    }
    return "error: unknown command " + command;
}

// Called by the event loop when standard input has data. A read may hold part of a line or several
// lines: after "key a\nmov" the first command runs and "mov" waits in g.input for the rest.
int on_input(int fd, std::uint32_t, void*) {
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    // The end of input, or a failed read, stops the compositor, so it does not outlive the test
    // that started it. An unfinished last line is dropped.
    if (n <= 0) {
        wl_display_terminate(g.display);
        return 0;
    }
    g.input.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t end; (end = g.input.find('\n')) != std::string::npos;) {
        const std::string line = g.input.substr(0, end);
        g.input.erase(0, end + 1);
        const std::string answer = run(line);
        // Events go out before the answer is printed, so a test that has read the answer can count
        // on them being on their way to the client.
        wl_display_flush_clients(g.display);
        std::printf("%s\n", answer.c_str());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> scales;
    for (int i = 1; i < argc; ++i) {
        // atoi gives 0 for text that is no number, so an unknown option, or --fractional without a
        // value, ends up as a scale of 0 and is refused with the usage line. `--fractional 0` is
        // the same as leaving it out.
        if (std::string_view(argv[i]) == "--fractional" && i + 1 < argc)
            g.preferred = std::atoi(argv[++i]);
        else if (std::string_view(argv[i]) == "--touch")
            g.touch_screen = true;
        else
            scales.push_back(std::atoi(argv[i]));
    }
    if (scales.empty() || std::ranges::any_of(scales, [](int s) { return s <= 0; }) ||
        g.preferred < 0) {
        std::fprintf(stderr,
                     "usage: wayland_scale_compositor [--fractional PER_120] [--touch] SCALE...\n");
        return 2;
    }
    // Made before any client can connect, because add_keyboard needs the keymap as soon as a
    // keyboard is asked for.
    g.keys = std::make_unique<KeyPresses>();
    if (!g.keys->ready()) {
        std::fprintf(stderr, "wayland_scale_compositor: no keymap\n");
        return 1;
    }
    g.display = wl_display_create();
    // Picks the first free wayland-N name, so several of these can run at once in one
    // XDG_RUNTIME_DIR.
    const char* socket = g.display ? wl_display_add_socket_auto(g.display) : nullptr;
    if (!socket) {
        std::fprintf(stderr, "wayland_scale_compositor: cannot open a socket in XDG_RUNTIME_DIR\n");
        return 1;
    }
    wl_display_init_shm(g.display);
    // The version limits what clients may use. At version 4 a wl_surface has no event for a
    // preferred whole scale, so the client has to work it out from the outputs it enters.
    wl_global_create(g.display, &wl_compositor_interface, 4, nullptr,
                     bind_plain<&wl_compositor_interface, &compositor_kind>);
    wl_global_create(g.display, &xdg_wm_base_interface, 2, nullptr,
                     bind_plain<&xdg_wm_base_interface, &wm_base_kind>);
    wl_global_create(g.display, &wl_seat_interface, 5, nullptr,
                     bind_plain<&wl_seat_interface, &seat_kind>);
    for (int scale : scales) {
        // Each Output is held by pointer because its address goes to libwayland as the bind data,
        // and the vector moves its elements as it grows. The order of the arguments gives the
        // numbers that `enter` and `remove` take.
        auto& output = g.outputs.emplace_back(std::make_unique<Output>());
        output->scale = scale;
        output->global =
            wl_global_create(g.display, &wl_output_interface, 3, output.get(), bind_output);
    }
    // Both globals appear only with --fractional; without it a client finds neither and has to
    // follow the outputs' whole scales.
    if (g.preferred > 0) {
        wl_global_create(g.display, &wp_viewporter_interface, 1, nullptr,
                         bind_plain<&wp_viewporter_interface, &viewporter_kind>);
        wl_global_create(
            g.display, &wp_fractional_scale_manager_v1_interface, 1, nullptr,
            bind_plain<&wp_fractional_scale_manager_v1_interface, &fractional_scales_kind>);
    }
    // Destroying the display frees no source still on its loop: this one is taken off first.
    wl_event_source* commands = wl_event_loop_add_fd(
        wl_display_get_event_loop(g.display), STDIN_FILENO, WL_EVENT_READABLE, on_input, nullptr);
    // Printed once the socket and all the globals exist, so a client started on seeing it finds
    // everything. The flush matters when standard output is a pipe, which is not flushed at each
    // line.
    std::printf("ready %s\n", socket);
    std::fflush(stdout);
    wl_display_run(g.display);
    wl_event_source_remove(commands);
    // Clients go before the display: destroying their surfaces can move the focus, and focus()
    // takes serials from g.display.
    wl_display_destroy_clients(g.display);
    wl_display_destroy(g.display);
    return 0;
}
