// The outputs and the scale of the pictures. Each window of ours asks for the largest scale
// of the outputs it is on, or for the compositor's fractional scale where that is offered
// (it wins); before it is on any, the first output's scale holds. The window manager paints
// every surface at one density, so the window whose wish changed last sets it for all, and
// pop-ups follow their parent.
#include "driver/wayland/wayland_state.h"

#include <algorithm>

namespace pm::driver::wayland {

namespace {

Output& output_of(void* data) {
    return *static_cast<Output*>(data);
}

const SurfaceRef& ref_of(void* data) {
    return *static_cast<const SurfaceRef*>(data);
}

} // namespace

// The outputs' events and the surfaces' moves between them, into the driver's handlers.
struct OutputEvents {
    static void output_done(void* data, wl_output*) {
        Output& output = output_of(data);
        output.driver->on_output_done(output);
    }
    static void surface_enter(void* data, wl_surface*, wl_output* output) {
        ref_of(data).driver->on_surface_enter(ref_of(data).id, output);
    }
    static void surface_leave(void* data, wl_surface*, wl_output* output) {
        ref_of(data).driver->on_surface_leave(ref_of(data).id, output);
    }
    static void preferred_scale(void* data, wp_fractional_scale_v1*, std::uint32_t per_120) {
        ref_of(data).driver->on_preferred_scale(ref_of(data).id, per_120);
    }
};

namespace {

void output_geometry(void*, wl_output*, int, int, int, int, int, const char*, const char*, int) {}
void output_mode(void* data, wl_output*, std::uint32_t flags, int width, int height, int) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) && width > 0 && height > 0)
        output_of(data).mode = Rect{0, 0, width, height};
}
void output_scale(void* data, wl_output*, int scale) {
    if (scale > 0)
        output_of(data).pending_scale = scale;
}
void output_name(void*, wl_output*, const char*) {}
void output_description(void*, wl_output*, const char*) {}

const wl_output_listener output_listener = {.geometry = output_geometry,
                                            .mode = output_mode,
                                            .done = OutputEvents::output_done,
                                            .scale = output_scale,
                                            .name = output_name,
                                            .description = output_description};

const wl_surface_listener surface_listener = {.enter = OutputEvents::surface_enter,
                                              .leave = OutputEvents::surface_leave};

const wp_fractional_scale_v1_listener fractional_scale_listener = {
    .preferred_scale = OutputEvents::preferred_scale};

} // namespace

void WaylandDriver::add_output(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
    Output& output = m_outputs[name];
    output.driver = this;
    output.name = name;
    // Version 3 to let go of an output that goes away.
    output.output.reset(static_cast<wl_output*>(wl_registry_bind(
        registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 3))));
    wl_output_add_listener(output.output.get(), &output_listener, &output);
}

void WaylandDriver::on_global_removed(std::uint32_t name) {
    auto it = m_outputs.find(name);
    if (it == m_outputs.end())
        return;
    m_outputs.erase(it);
    // The compositor sends no leave for an output it takes away; a window on it is moved to
    // another, and its enter there brings its scale.
    for (auto& [id, surface] : m_surfaces)
        if (std::erase(surface.outputs, name) > 0)
            follow_scale(id);
}

Rect WaylandDriver::screen() const {
    for (const auto& [name, output] : m_outputs)
        if (!output.mode.empty())
            return output.mode;
    return Rect{0, 0, 1920, 1080};
}

int WaylandDriver::dots_per_inch(SurfaceId) const {
    return m_scale.dots_per_inch();
}

void WaylandDriver::on_output_done(Output& output) {
    const bool changed = output.pending_scale != output.scale || !output.announced;
    output.scale = output.pending_scale;
    output.announced = true;
    if (!changed)
        return;
    bool any_window_says = false;
    SurfaceScale wanted;
    for (const auto& [id, surface] : m_surfaces)
        any_window_says = any_window_says || wanted_scale(surface, wanted);
    // The best guess, also where a fractional scale will be preferred, until a window says.
    if (!any_window_says && &output == &m_outputs.begin()->second) {
        if (output.scale * 120 != m_scale.per_120)
            change_scale(SurfaceScale::whole(output.scale), no_surface);
        return;
    }
    if (m_fractional_scales)
        return;
    for (auto& [id, surface] : m_surfaces)
        if (std::ranges::find(surface.outputs, output.name) != surface.outputs.end())
            follow_scale(id);
}

void WaylandDriver::watch_scale(Surface& surface) {
    wl_surface_add_listener(surface.surface.get(), &surface_listener, &surface.ref);
    if (!m_fractional_scales)
        return;
    surface.viewport.reset(wp_viewporter_get_viewport(m_viewporter.get(), surface.surface.get()));
    if (surface.spec.kind == SurfaceKind::popup)
        return;
    surface.fractional_scale.reset(wp_fractional_scale_manager_v1_get_fractional_scale(
        m_fractional_scales.get(), surface.surface.get()));
    wp_fractional_scale_v1_add_listener(surface.fractional_scale.get(), &fractional_scale_listener,
                                        &surface.ref);
}

void WaylandDriver::on_surface_enter(SurfaceId id, wl_output* entered) {
    Surface* surface = find(id);
    if (!surface || !entered)
        return;
    const Output* output = static_cast<const Output*>(wl_output_get_user_data(entered));
    if (!output || std::ranges::find(surface->outputs, output->name) != surface->outputs.end())
        return;
    surface->outputs.push_back(output->name);
    follow_scale(id);
}

void WaylandDriver::on_surface_leave(SurfaceId id, wl_output* left) {
    Surface* surface = find(id);
    if (!surface || !left)
        return;
    const Output* output = static_cast<const Output*>(wl_output_get_user_data(left));
    if (output && std::erase(surface->outputs, output->name) > 0)
        follow_scale(id);
}

void WaylandDriver::on_preferred_scale(SurfaceId id, std::uint32_t per_120) {
    Surface* surface = find(id);
    // A scale a thousand times the plain one is no desktop's.
    if (!surface || per_120 == 0 || per_120 > 120 * 1000)
        return;
    surface->preferred_per_120 = static_cast<int>(per_120);
    follow_scale(id);
}

bool WaylandDriver::wanted_scale(const Surface& surface, SurfaceScale& scale) const {
    if (surface.spec.kind == SurfaceKind::popup || !surface.surface)
        return false;
    if (m_fractional_scales) {
        if (surface.preferred_per_120 == 0)
            return false;
        scale = SurfaceScale::preferred(surface.preferred_per_120);
        return true;
    }
    int largest = 0;
    for (std::uint32_t name : surface.outputs)
        if (auto it = m_outputs.find(name); it != m_outputs.end() && it->second.announced)
            largest = std::max(largest, it->second.scale);
    if (largest == 0)
        return false;
    scale = SurfaceScale::whole(largest);
    return true;
}

void WaylandDriver::follow_scale(SurfaceId id) {
    const Surface* surface = find(id);
    SurfaceScale wanted;
    if (surface && wanted_scale(*surface, wanted) && wanted != m_scale)
        change_scale(wanted, id);
}

void WaylandDriver::change_scale(SurfaceScale scale, SurfaceId because) {
    const bool density_changes = scale.per_120 != m_scale.per_120;
    m_scale = scale;
    if (!density_changes || !m_open.held())
        return;
    push(Event{.type = EventType::density, .surface = because, .dpi = m_scale.dots_per_inch()});
    // A frame keeps its size in the compositor's units, whoever gave it: its device size is
    // that size at the new scale, not the window manager's size rescaled, which would gain or
    // lose a pixel to rounding with every change.
    for (const auto& [id, surface] : m_surfaces)
        if (surface.spec.kind == SurfaceKind::frame) {
            push(Event{.type = EventType::resized,
                       .surface = id,
                       .width = m_scale.to_device(surface.logical_width),
                       .height = m_scale.to_device(surface.logical_height)});
            push(Event{.type = EventType::exposed, .surface = id});
        }
}

} // namespace pm::driver::wayland
