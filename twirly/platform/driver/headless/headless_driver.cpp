/*
 * Keeps every surface in memory and turns the actions of a scripted user and host into events.
 * Calls from the program change the records in m_surfaces, while the simulated actions append to
 * m_events, which next_event empties. When a waiting call finds the queue empty, the idle handler
 * gets one chance to push more before a quit event is made up. Key events carry whatever m_focus
 * names when they are pushed, so set_focus has to come before key_press, key_hold or type_text.
 * Pointer events are stamped from m_clock_ms, which moves only when a press is simulated.
 */
#include "driver/headless/headless_driver.h"

#include <algorithm>
#include <cassert>

#include "driver/headless/png_writer.h"

namespace pm::driver::headless {

namespace {

bool has_character(Key key) {
    const auto code = static_cast<std::uint16_t>(key);
    return code >= 0x20 && code < 0x7F;
}

// US layout: the punctuation keys, and what each types with Shift held.
constexpr std::string_view plain_keys = "1234567890-=[]\\;',./`";
// Position pairs the two strings, so they must keep the same length and order: index 0 is '1' and
// '!', index 19 is '/' and '?'.
constexpr std::string_view shifted_keys = "!@#$%^&*()_+{}|:\"<>?~";

// The range check comes before the cast because char would keep only the low byte: U+0131 would
// turn into 0x31 and match '1'.
std::size_t find_ascii(std::string_view keys, char32_t ch) {
    return ch < 0x80 ? keys.find(static_cast<char>(ch)) : std::string_view::npos;
}

// Letters shift by arithmetic and punctuation by index, so 'a' gives 'A' and '/' gives '?'. A
// character in neither group, such as a space, comes back unchanged.
char32_t shifted(char32_t ch) {
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 'A';
    const std::size_t at = find_ascii(plain_keys, ch);
    return at == std::string_view::npos ? ch : static_cast<char32_t>(shifted_keys[at]);
}

struct KeyStroke {
    Key key = Key::none;
    bool shift = false;
};

// The key that types `ch`; Key::none when no key of the layout does.
KeyStroke key_for(char32_t ch) {
    if (ch == ' ' || (ch >= 'a' && ch <= 'z') ||
        find_ascii(plain_keys, ch) != std::string_view::npos)
        return {static_cast<Key>(ch), false};
    // The stroke names the unshifted key, so 'A' is the 'a' key with Shift; key_press gets the
    // capital back through shifted().
    if (ch >= 'A' && ch <= 'Z')
        return {static_cast<Key>(ch - 'A' + 'a'), true};
    if (const std::size_t at = find_ascii(shifted_keys, ch); at != std::string_view::npos)
        return {static_cast<Key>(plain_keys[at]), true};
    return {};
}

// key_press pushes modifiers down in this order and walks the table backwards to release them.
constexpr struct {
    Modifier mod;
    Key key;
} modifier_keys[] = {{mod_shift, Key::shift}, {mod_ctrl, Key::ctrl}, {mod_alt, Key::alt}};

} // namespace

SurfaceId HeadlessDriver::create_surface(const SurfaceSpec& spec) {
    SurfaceId id = no_surface;
    Surface& surface = m_surfaces.add(id);
    surface.spec = spec;
    // m_decorates is read once, at creation, so changing it later leaves existing surfaces as they
    // are.
    surface.host_decorated = spec.kind == SurfaceKind::frame && m_decorates;
    take_size(surface.framebuffer, spec.rect.width, spec.rect.height);
    return id;
}

// For no_surface the answer is the setting that new frames will get; for an id it is that
// surface's own state, and false if the surface is gone.
bool HeadlessDriver::host_decorates(SurfaceId id) const {
    if (id == no_surface)
        return m_decorates;
    const Surface* s = m_surfaces.find(id);
    return s != nullptr && s->host_decorated;
}

void HeadlessDriver::host_decorate(SurfaceId id, bool decorates, int width, int height) {
    Surface* s = m_surfaces.find(id);
    assert(s != nullptr && "host_decorate: no such surface");
    if (s == nullptr || s->host_decorated == decorates)
        return;
    s->host_decorated = decorates;
    // Both sides must be positive for the size to count: 800 by 0 keeps the old size, and the
    // event then reports 0 by 0. The resize comes before the events, so the framebuffer already
    // fits when the program reads them.
    if (width > 0 && height > 0)
        move_surface(id, {s->spec.rect.x, s->spec.rect.y, width, height});
    push_event({.type = EventType::decorations,
                .surface = id,
                .width = width > 0 && height > 0 ? width : 0,
                .height = width > 0 && height > 0 ? height : 0});
    host_expose(id);
}

// The request is only recorded for the test to read; a test that wants the move to happen calls
// host_move itself.
void HeadlessDriver::begin_move(SurfaceId id) {
    m_host_requests.push_back(HostRequest{HostRequest::move, id, edge_none});
}

void HeadlessDriver::begin_resize(SurfaceId id, std::uint8_t edges) {
    m_host_requests.push_back(HostRequest{HostRequest::resize, id, edges});
}

void HeadlessDriver::show_resize_pointer(SurfaceId id, std::uint8_t edges) {
    if (Surface* s = m_surfaces.find(id))
        s->resize_pointer = edges;
}

std::uint8_t HeadlessDriver::resize_pointer(SurfaceId id) const {
    return surface(id).resize_pointer;
}

// Negative sides become 0. Old pixels are not carried over to the new size: the whole buffer reads
// as `unpainted` until the program paints again.
void HeadlessDriver::take_size(Framebuffer& framebuffer, int width, int height) {
    framebuffer.resize(std::max(width, 0), std::max(height, 0));
    std::fill(framebuffer.pixels.begin(), framebuffer.pixels.end(), unpainted);
}

void HeadlessDriver::destroy_surface(SurfaceId id) {
    const bool known = m_surfaces.remove(id);
    assert(known && "destroy_surface: no such surface");
    (void)known;
    m_events.forget_surface(id);
    // Key events take their surface from m_focus, so a destroyed id must not stay there.
    if (m_focus == id)
        m_focus = no_surface;
}

void HeadlessDriver::show_surface(SurfaceId id, bool visible) {
    if (Surface* s = m_surfaces.find(id)) {
        assert((!visible || s->present_count > 0) &&
               "show_surface: a surface is shown only after its first picture is presented");
        s->visible = visible;
    }
}

void HeadlessDriver::set_title(SurfaceId id, std::string_view utf8) {
    if (Surface* s = m_surfaces.find(id))
        s->spec.title = utf8;
}

void HeadlessDriver::move_surface(SurfaceId id, const Rect& rect) {
    Surface* s = m_surfaces.find(id);
    if (s == nullptr)
        return;
    // Compared before the assignment, while spec.rect still holds the old size. A pure move keeps
    // the pixels; going from 64 by 48 to 80 by 30 blanks them.
    const bool resized = rect.width != s->spec.rect.width || rect.height != s->spec.rect.height;
    s->spec.rect = rect;
    if (resized)
        take_size(s->framebuffer, rect.width, rect.height);
}

// Nothing for a surface that is gone, as on every host.
Rect HeadlessDriver::surface_rect(SurfaceId id) const {
    const Surface* s = m_surfaces.find(id);
    return s ? s->spec.rect : Rect{};
}

Framebuffer& HeadlessDriver::framebuffer(SurfaceId id) {
    return m_surfaces.framebuffer(id);
}

void HeadlessDriver::present(SurfaceId id, const Rect& dirty) {
    Surface* s = m_surfaces.find(id);
    if (s == nullptr)
        return;
    // Counted even without a handler, because show_surface asserts on this count.
    ++s->present_count;
    s->last_present = dirty;
    if (!m_on_present)
        return;
    const Framebuffer& from = s->framebuffer;
    Framebuffer& to = s->picture;
    if (to.width != from.width || to.height != from.height)
        take_size(to, from.width, from.height);
    // Clipping keeps the row copies inside both buffers: on a 10 by 10 surface, {8, 8, 5, 5}
    // copies the 2 by 2 corner. The handler and last_present still get the rectangle as the
    // program passed it.
    const Rect part = intersect(dirty, Rect{0, 0, from.width, from.height});
    for (int y = part.y; y < part.y + part.height; ++y)
        std::copy_n(from.pixels.begin() + static_cast<std::ptrdiff_t>(y) * from.width + part.x,
                    part.width, &to.at(part.x, y));
    m_on_present(*this, id, dirty);
}

void HeadlessDriver::set_focus(SurfaceId id) {
    assert((id == no_surface || has_surface(id)) && "set_focus: no such surface");
    m_focus = id;
}

// Returns false only for a call that does not wait and finds nothing; a waiting call gets a quit
// event when there is nothing else to deliver.
bool HeadlessDriver::next_event(Event& event, bool wait) {
    if (m_events.empty() && wait && m_idle && !m_events.lost()) {
        // A handler that waited on the still empty queue would call itself again without end.
        assert(!m_in_idle && "the idle handler must not wait for events itself");
        m_in_idle = true;
        m_idle(*this);
        m_in_idle = false;
    }
    if (m_events.pop(event))
        return true;
    if (!wait)
        return false;
    // Reset first, so that fields of the event the caller read before do not travel with the quit.
    event = Event{};
    event.type = EventType::quit;
    return true;
}

std::vector<SurfaceId> HeadlessDriver::surfaces() const {
    std::vector<SurfaceId> ids;
    for (const auto& [id, s] : m_surfaces)
        ids.push_back(id);
    return ids;
}

const HeadlessDriver::Surface& HeadlessDriver::surface(SurfaceId id) const {
    const Surface* found = m_surfaces.find(id);
    assert(found != nullptr && "no such surface");
    if (found == nullptr) {
        // With asserts compiled out, an unknown id reads as a default surface, hidden and never
        // presented. It is static so that the returned reference stays valid.
        static const Surface none;
        return none;
    }
    return *found;
}

std::vector<SurfaceId> HeadlessDriver::visible_surfaces(SurfaceKind kind) const {
    std::vector<SurfaceId> ids;
    for (const auto& [id, s] : m_surfaces) {
        if (s.visible && s.spec.kind == kind)
            ids.push_back(id);
    }
    return ids;
}

std::uint32_t HeadlessDriver::pixel(SurfaceId id, int x, int y) const {
    const Framebuffer& fb = surface(id).framebuffer;
    assert(x >= 0 && y >= 0 && x < fb.width && y < fb.height && "pixel outside the surface");
    return fb.at(x, y);
}

bool HeadlessDriver::write_png(SurfaceId id, const std::string& path, std::string& error) const {
    // Checked here because surface() asserts on an unknown id, while this call reports the failure
    // through `error`.
    if (!has_surface(id)) {
        error = "no surface " + std::to_string(id);
        return false;
    }
    return driver::write_png(surface(id).framebuffer, path, error);
}

void HeadlessDriver::push_pointer(EventType type, SurfaceId id, int x, int y, int button) {
    push_event(
        {.type = type, .surface = id, .x = x, .y = y, .button = button, .time_ms = m_clock_ms});
}

void HeadlessDriver::pointer_move(SurfaceId id, int x, int y) {
    push_pointer(EventType::pointer_move, id, x, y, 0);
}

void HeadlessDriver::pointer_down(SurfaceId id, int x, int y, int button) {
    // The clock advances before the event is stamped, so on a new driver the first press is at
    // 1000 ms, and the release in click() shares that time.
    m_clock_ms += 1000;
    push_pointer(EventType::pointer_down, id, x, y, button);
}

void HeadlessDriver::pointer_up(SurfaceId id, int x, int y, int button) {
    push_pointer(EventType::pointer_up, id, x, y, button);
}

void HeadlessDriver::click(SurfaceId id, int x, int y, int button) {
    pointer_move(id, x, y);
    pointer_down(id, x, y, button);
    pointer_up(id, x, y, button);
}

void HeadlessDriver::double_click(SurfaceId id, int x, int y, std::uint32_t interval_ms) {
    click(id, x, y);
    m_clock_ms += interval_ms;
    // Pushed directly because pointer_down would add a full second. On a new driver with the
    // default interval the presses fall at 1000 and 1200 ms.
    push_pointer(EventType::pointer_down, id, x, y, 1);
    pointer_up(id, x, y);
}

void HeadlessDriver::offer_text(Selection selection, std::string_view utf8) {
    m_selection_text[index(selection)] = utf8;
    ++m_offer_count[index(selection)];
}

void HeadlessDriver::request_text(Selection selection) {
    push_event({.type = EventType::selection_text,
                .detail = m_selection_text[index(selection)],
                .selection = selection});
}

const std::string& HeadlessDriver::selection_text(Selection selection) const {
    return m_selection_text[index(selection)];
}

// Leaves m_offer_count alone, so that offer_count() reflects the program's own offers.
void HeadlessDriver::set_selection_text(Selection selection, std::string utf8) {
    m_selection_text[index(selection)] = std::move(utf8);
}

int HeadlessDriver::offer_count(Selection selection) const {
    return m_offer_count[index(selection)];
}

void HeadlessDriver::push_key(EventType type, Key key, std::uint8_t mods) {
    push_event({.type = type, .surface = m_focus, .key = key, .mods = mods});
}

// Each modifier's key_down carries the modifiers held so far, itself included: Ctrl with Shift
// gives mod_shift, then mod_shift | mod_ctrl. The key itself carries the full `mods`.
void HeadlessDriver::key_press(Key key, std::uint8_t mods) {
    std::uint8_t held = mod_none;
    for (const auto& m : modifier_keys) {
        // A modifier that is itself the pressed key is left out, so key_press(Key::alt, mod_alt)
        // gives one key_down and one key_up.
        if ((mods & m.mod) != 0 && key != m.key) {
            held |= m.mod;
            push_key(EventType::key_down, m.key, held);
        }
    }
    push_key(EventType::key_down, key, mods);
    if (has_character(key) && (mods & (mod_ctrl | mod_alt)) == 0) {
        const auto ch = static_cast<char32_t>(key);
        push_event({.type = EventType::text,
                    .surface = m_focus,
                    .mods = mods,
                    .ch = (mods & mod_shift) != 0 ? shifted(ch) : ch});
    }
    push_key(EventType::key_up, key, mods);
    for (auto m = std::rbegin(modifier_keys); m != std::rend(modifier_keys); ++m) {
        if ((held & m->mod) != 0) {
            // Cleared before the push, so a modifier's release event no longer counts it as held.
            held &= static_cast<std::uint8_t>(~m->mod);
            push_key(EventType::key_up, m->key, held);
        }
    }
}

void HeadlessDriver::key_hold(Key key, int repeats) {
    // Runs repeats + 1 times, since the first pass is the press itself with repeat false: 2
    // repeats make three key_down events and one key_up.
    for (int i = 0; i <= repeats; ++i) {
        push_event({.type = EventType::key_down, .surface = m_focus, .key = key, .repeat = i > 0});
        if (has_character(key)) {
            push_event(
                {.type = EventType::text, .surface = m_focus, .ch = static_cast<char32_t>(key)});
        }
    }
    push_key(EventType::key_up, key, mod_none);
}

void HeadlessDriver::type_text(std::u32string_view text) {
    for (char32_t ch : text) {
        // '?' becomes the '/' key with Shift, which key_press expands into five events; 'é' has no
        // key here and falls through to a single text event.
        if (const KeyStroke stroke = key_for(ch); stroke.key != Key::none) {
            key_press(stroke.key, stroke.shift ? mod_shift : mod_none);
            continue;
        }
        push_event({.type = EventType::text, .surface = m_focus, .ch = ch});
    }
}

void HeadlessDriver::request_close(SurfaceId id) {
    push_event({.type = EventType::close_request, .surface = id});
}

void HeadlessDriver::host_resize(SurfaceId id, int width, int height) {
    Surface* s = m_surfaces.find(id);
    assert(s != nullptr && "host_resize: no such surface");
    if (s == nullptr)
        return;
    // Resized before the event is queued, so the program finds the new framebuffer when it reads
    // the event. An unchanged size keeps the pixels, yet both events still follow.
    move_surface(id, {s->spec.rect.x, s->spec.rect.y, width, height});
    push_event({.type = EventType::resized, .surface = id, .width = width, .height = height});
    host_expose(id);
}

void HeadlessDriver::host_expose(SurfaceId id) {
    push_event({.type = EventType::exposed, .surface = id});
}

void HeadlessDriver::host_move(SurfaceId id, int x, int y) {
    Surface* s = m_surfaces.find(id);
    assert(s != nullptr && "host_move: no such surface");
    if (s == nullptr)
        return;
    // Only the position is written, so the pixels stay and no expose is needed.
    s->spec.rect.x = x;
    s->spec.rect.y = y;
    push_event({.type = EventType::moved, .surface = id, .x = x, .y = y});
}

void HeadlessDriver::deactivate() {
    push_event({.type = EventType::deactivated});
}

void HeadlessDriver::activate() {
    push_event({.type = EventType::activated});
}

void HeadlessDriver::lose_display(std::string detail) {
    push_event({.type = EventType::display_lost, .detail = std::move(detail)});
}

void HeadlessDriver::set_dots_per_inch(int dpi) {
    assert(dpi > 0 && "set_dots_per_inch: a density is positive");
    m_dpi = dpi;
    // Hidden surfaces get the event too; with no surfaces nothing is queued, but dots_per_inch()
    // answers with the new value at once.
    for (const auto& [id, surface] : m_surfaces) {
        push_event({.type = EventType::density, .surface = id, .dpi = dpi});
    }
}

} // namespace pm::driver::headless
