// A small Wayland compositor for tests of how a client follows scales: outputs of given whole
// scales, and a fractional scale through wp_fractional_scale_manager_v1 and wp_viewporter when
// asked for. It offers what a shared-memory client of xdg-shell needs (wl_compositor, wl_shm,
// xdg_wm_base, a wl_seat without devices), shows nothing, and keeps each surface's latest
// committed picture with its buffer scale and viewport destination. A mapped surface is on
// the first output until told otherwise.
//
//   wayland_scale_compositor [--fractional PER_120] SCALE...
//
// One output per SCALE. It prints "ready SOCKET" (the name for WAYLAND_DISPLAY, in
// XDG_RUNTIME_DIR) and then takes one command a line on standard input, answering each:
//
//   enter N        every mapped surface leaves its output and enters output N (from 1): "ok"
//   remove N       output N's global goes away, as an unplugged monitor's, with no leave: "ok"
//   scale PER_120  a new preferred fractional scale for every surface: "ok"
//   picture FILE   the first toplevel's latest picture as a PPM file; "ok WIDTH HEIGHT
//                  BUFFER_SCALE DESTINATION_WIDTH DESTINATION_HEIGHT" (-1 -1: no destination),
//                  or "none" before it has one
//   first          the same numbers of the first picture it committed (its size when the
//                  compositor first showed it)
//   quit           (as does the end of standard input)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <wayland-server.h>

#include "fractional-scale-v1-server.h"
#include "viewporter-server.h"
#include "xdg-shell-server.h"

namespace {

// Requests reach one function per kind of object, by name, through a dispatcher: a test tool
// needs a few of them and ignores the rest.
using Handler = void (*)(wl_resource* resource, std::string_view request, wl_argument* args);
struct Kind {
    Handler handle;
};

int dispatch(const void* kind, void* target, std::uint32_t, const wl_message* message,
             wl_argument* args) {
    auto* resource = static_cast<wl_resource*>(target);
    const std::string_view request = message->name;
    if (request == "destroy" || request == "release") {
        wl_resource_destroy(resource);
        return 0;
    }
    if (const Handler handle = static_cast<const Kind*>(kind)->handle)
        handle(resource, request, args);
    return 0;
}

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

struct Output {
    wl_global* global = nullptr;
    int scale = 1;
    std::vector<wl_resource*> resources;
};

struct Surface {
    wl_resource* resource = nullptr;
    wl_resource* pending_buffer = nullptr;
    bool attached = false;
    wl_listener buffer_gone{};
    int pending_scale = 1, buffer_scale = 1;
    int pending_width = -1, pending_height = -1, destination_width = -1, destination_height = -1;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    std::string first; // the first picture's numbers, as `picture` answers them
    wl_resource* xdg = nullptr;
    wl_resource* toplevel = nullptr;
    wl_resource* viewport = nullptr;
    wl_resource* fractional = nullptr;
    bool configured = false;
    bool mapped = false;
    int output = -1;
    std::vector<wl_resource*> callbacks;
};

struct Compositor {
    wl_display* display = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::list<Surface> surfaces;
    int preferred = 0; // 0: no fractional scale offered
    std::string input;
} g;

Surface* surface_of(wl_resource* resource) {
    return resource ? static_cast<Surface*>(wl_resource_get_user_data(resource)) : nullptr;
}

wl_resource* output_resource(const Output& output, wl_client* client) {
    for (wl_resource* resource : output.resources)
        if (wl_resource_get_client(resource) == client)
            return resource;
    return nullptr;
}

void put_on(Surface& surface, int index) {
    wl_client* client = wl_resource_get_client(surface.resource);
    if (surface.output >= 0 && g.outputs[surface.output]->global)
        if (wl_resource* left = output_resource(*g.outputs[surface.output], client))
            wl_surface_send_leave(surface.resource, left);
    surface.output = index;
    if (wl_resource* entered = output_resource(*g.outputs[index], client))
        wl_surface_send_enter(surface.resource, entered);
}

void take_buffer(Surface& surface) {
    wl_shm_buffer* shm =
        surface.pending_buffer ? wl_shm_buffer_get(surface.pending_buffer) : nullptr;
    if (shm) {
        surface.width = wl_shm_buffer_get_width(shm);
        surface.height = wl_shm_buffer_get_height(shm);
        const int stride = wl_shm_buffer_get_stride(shm);
        surface.pixels.assign(static_cast<std::size_t>(surface.width) * surface.height, 0);
        wl_shm_buffer_begin_access(shm);
        const auto* data = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
        for (int y = 0; y < surface.height; ++y)
            std::memcpy(&surface.pixels[static_cast<std::size_t>(y) * surface.width],
                        data + static_cast<std::size_t>(y) * stride,
                        static_cast<std::size_t>(surface.width) * 4);
        wl_shm_buffer_end_access(shm);
        wl_buffer_send_release(surface.pending_buffer);
    }
    if (surface.pending_buffer)
        wl_list_remove(&surface.buffer_gone.link);
    surface.pending_buffer = nullptr;
}

std::string numbers(const Surface& surface) {
    std::ostringstream answer;
    answer << surface.width << ' ' << surface.height << ' ' << surface.buffer_scale << ' '
           << surface.destination_width << ' ' << surface.destination_height;
    return answer.str();
}

void commit(Surface& surface) {
    const bool had_buffer = surface.attached && surface.pending_buffer;
    if (surface.attached)
        take_buffer(surface);
    surface.attached = false;
    surface.buffer_scale = surface.pending_scale;
    surface.destination_width = surface.pending_width;
    surface.destination_height = surface.pending_height;
    if (surface.xdg && surface.toplevel && !surface.configured) {
        wl_array states;
        wl_array_init(&states);
        xdg_toplevel_send_configure(surface.toplevel, 0, 0, &states);
        wl_array_release(&states);
        xdg_surface_send_configure(surface.xdg, wl_display_next_serial(g.display));
        surface.configured = true;
    }
    if (had_buffer && !surface.mapped && surface.toplevel) {
        surface.mapped = true;
        surface.first = numbers(surface);
        for (std::size_t i = 0; i < g.outputs.size(); ++i)
            if (g.outputs[i]->global) {
                put_on(surface, static_cast<int>(i));
                break;
            }
    }
    for (wl_resource* callback : surface.callbacks) {
        wl_callback_send_done(callback, 0);
        wl_resource_destroy(callback);
    }
    surface.callbacks.clear();
}

void buffer_destroyed(wl_listener* listener, void*) {
    Surface* surface = wl_container_of(listener, surface, buffer_gone);
    wl_list_remove(&surface->buffer_gone.link);
    surface->pending_buffer = nullptr;
}

// A surface's add-on objects outlive it only as inert resources.
void addon_destroyed(wl_resource* resource) {
    if (Surface* surface = surface_of(resource)) {
        for (wl_resource** addon :
             {&surface->xdg, &surface->toplevel, &surface->viewport, &surface->fractional})
            if (*addon == resource)
                *addon = nullptr;
    }
}

void surface_destroyed(wl_resource* resource) {
    auto it = std::find_if(g.surfaces.begin(), g.surfaces.end(),
                           [&](const Surface& s) { return s.resource == resource; });
    if (it == g.surfaces.end())
        return;
    for (wl_resource* addon : {it->xdg, it->toplevel, it->viewport, it->fractional})
        if (addon)
            wl_resource_set_user_data(addon, nullptr);
    if (it->pending_buffer)
        wl_list_remove(&it->buffer_gone.link);
    g.surfaces.erase(it);
}

void handle_surface(wl_resource* resource, std::string_view request, wl_argument* args) {
    Surface* surface = surface_of(resource);
    if (request == "attach") {
        if (surface->pending_buffer)
            wl_list_remove(&surface->buffer_gone.link);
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

void handle_xdg_surface(wl_resource* resource, std::string_view request, wl_argument* args) {
    Surface* surface = surface_of(resource);
    wl_client* client = wl_resource_get_client(resource);
    const int version = wl_resource_get_version(resource);
    if (request == "get_toplevel") {
        wl_resource* toplevel = make(client, &xdg_toplevel_interface, version, args[0].n, ignored,
                                     surface, addon_destroyed);
        if (surface)
            surface->toplevel = toplevel;
    } else if (request == "get_popup") {
        // Never configured: the tests open no pop-up.
        make(client, &xdg_popup_interface, version, args[0].n, ignored, nullptr);
    }
}
const Kind xdg_surface_kind{handle_xdg_surface};

void handle_wm_base(wl_resource* resource, std::string_view request, wl_argument* args) {
    wl_client* client = wl_resource_get_client(resource);
    const int version = wl_resource_get_version(resource);
    if (request == "create_positioner") {
        make(client, &xdg_positioner_interface, version, args[0].n, ignored, nullptr);
    } else if (request == "get_xdg_surface") {
        Surface* surface = surface_argument(args[1]);
        wl_resource* xdg = make(client, &xdg_surface_interface, version, args[0].n,
                                xdg_surface_kind, surface, addon_destroyed);
        if (surface)
            surface->xdg = xdg;
    }
}
const Kind wm_base_kind{handle_wm_base};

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
    wp_fractional_scale_v1_send_preferred_scale(fractional, g.preferred);
}
const Kind fractional_scales_kind{handle_fractional_scales};

void handle_seat(wl_resource* resource, std::string_view request, wl_argument* args) {
    wl_client* client = wl_resource_get_client(resource);
    const int version = wl_resource_get_version(resource);
    if (request == "get_pointer")
        make(client, &wl_pointer_interface, version, args[0].n, ignored, nullptr);
    else if (request == "get_keyboard")
        make(client, &wl_keyboard_interface, version, args[0].n, ignored, nullptr);
    else if (request == "get_touch")
        make(client, &wl_touch_interface, version, args[0].n, ignored, nullptr);
}
const Kind seat_kind{handle_seat};

template <const wl_interface* interface, const Kind* kind>
void bind_plain(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = make(client, interface, static_cast<int>(version), id, *kind, nullptr);
    if (resource && interface == &wl_seat_interface) {
        wl_seat_send_capabilities(resource, 0);
        if (version >= WL_SEAT_NAME_SINCE_VERSION)
            wl_seat_send_name(resource, "seat0");
    }
}

void output_resource_destroyed(wl_resource* resource) {
    for (auto& output : g.outputs)
        std::erase(output->resources, resource);
}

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
            row[x * 3] = static_cast<unsigned char>(pixel >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(pixel);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0;
}

bool valid_output(int n) {
    return n >= 1 && n <= static_cast<int>(g.outputs.size()) && g.outputs[n - 1]->global;
}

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
            g.outputs[n - 1]->global = nullptr;
        }
        return "ok";
    }
    if (command == "scale") {
        int per_120 = 0;
        if (!(words >> per_120) || per_120 <= 0 || g.preferred == 0)
            return "error: no fractional scale to change";
        g.preferred = per_120;
        for (Surface& surface : g.surfaces)
            if (surface.fractional)
                wp_fractional_scale_v1_send_preferred_scale(surface.fractional, per_120);
        return "ok";
    }
    if (command == "picture" || command == "first") {
        std::string path;
        words >> path;
        for (const Surface& surface : g.surfaces)
            if (surface.toplevel && surface.mapped) {
                if (command == "first")
                    return "ok " + surface.first;
                if (!write_picture(surface, path))
                    return "error: cannot write " + path;
                return "ok " + numbers(surface);
            }
        return "none";
    }
    if (command == "quit") {
        wl_display_terminate(g.display);
        return "ok";
    }
    return "error: unknown command " + command;
}

int on_input(int fd, std::uint32_t, void*) {
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) {
        wl_display_terminate(g.display);
        return 0;
    }
    g.input.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t end; (end = g.input.find('\n')) != std::string::npos;) {
        const std::string line = g.input.substr(0, end);
        g.input.erase(0, end + 1);
        const std::string answer = run(line);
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
        if (std::string_view(argv[i]) == "--fractional" && i + 1 < argc)
            g.preferred = std::atoi(argv[++i]);
        else
            scales.push_back(std::atoi(argv[i]));
    }
    if (scales.empty() || std::ranges::any_of(scales, [](int s) { return s <= 0; }) ||
        g.preferred < 0) {
        std::fprintf(stderr, "usage: wayland_scale_compositor [--fractional PER_120] SCALE...\n");
        return 2;
    }
    g.display = wl_display_create();
    const char* socket = g.display ? wl_display_add_socket_auto(g.display) : nullptr;
    if (!socket) {
        std::fprintf(stderr, "wayland_scale_compositor: cannot open a socket in XDG_RUNTIME_DIR\n");
        return 1;
    }
    wl_display_init_shm(g.display);
    wl_global_create(g.display, &wl_compositor_interface, 4, nullptr,
                     bind_plain<&wl_compositor_interface, &compositor_kind>);
    wl_global_create(g.display, &xdg_wm_base_interface, 2, nullptr,
                     bind_plain<&xdg_wm_base_interface, &wm_base_kind>);
    wl_global_create(g.display, &wl_seat_interface, 5, nullptr,
                     bind_plain<&wl_seat_interface, &seat_kind>);
    for (int scale : scales) {
        auto& output = g.outputs.emplace_back(std::make_unique<Output>());
        output->scale = scale;
        output->global =
            wl_global_create(g.display, &wl_output_interface, 3, output.get(), bind_output);
    }
    if (g.preferred > 0) {
        wl_global_create(g.display, &wp_viewporter_interface, 1, nullptr,
                         bind_plain<&wp_viewporter_interface, &viewporter_kind>);
        wl_global_create(
            g.display, &wp_fractional_scale_manager_v1_interface, 1, nullptr,
            bind_plain<&wp_fractional_scale_manager_v1_interface, &fractional_scales_kind>);
    }
    wl_event_loop_add_fd(wl_display_get_event_loop(g.display), STDIN_FILENO, WL_EVENT_READABLE,
                         on_input, nullptr);
    std::printf("ready %s\n", socket);
    std::fflush(stdout);
    wl_display_run(g.display);
    wl_display_destroy_clients(g.display);
    wl_display_destroy(g.display);
    return 0;
}
