#include "driver/web/web_driver.h"

#include <emscripten.h>

#include <algorithm>
#include <cassert>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "driver/core/event_queue.h"
#include "driver/core/one_at_a_time.h"
#include "driver/core/surface_table.h"
#include "driver/web/web_density.h"
#include "driver/web/web_keys.h"

extern "C" {
void web_host_init();
void web_host_viewport(int* size);
double web_host_pixel_ratio();
int web_host_coarse_pointer();
void web_host_create(int id, int kind);
void web_host_destroy(int id);
void web_host_place(int id, int x, int y, int width, int height);
void web_host_show(int id, int visible);
void web_host_raise(int id);
void web_host_set_title(const char* utf8);
void web_host_present(int id, const std::uint32_t* rgba, int x, int y, int width, int height);
void web_host_text_field(int id, int x, int y, int width, int height);
int web_host_next_input(int* record, char* code, char* key, int capacity);
void web_host_offer_text(const char* utf8);
void web_host_request_text();
void web_host_taken_text(char* utf8, int capacity);
}

// Sleeps (through Asyncify) until the page has recorded input; the event listener resolves
// the promise, so an idle program is never woken.
EM_ASYNC_JS(void, web_host_wait_input, (), {
    if (webHost.queue.length > 0)
        return;
    webHost.beginWait();
    await new Promise(function(resolve) { webHost.wake = resolve; });
    webHost.endWait();
});

namespace pm::driver {

namespace web {
namespace {

core::OneAtATime g_web_drivers{"the web display driver"};

// The kinds of record the page's glue makes.
enum class Input {
    pointer_move = 1,
    pointer_down,
    pointer_up,
    key_down,
    key_up,
    viewport,
    deactivated,
    text, // what an on-screen keyboard or an input method typed, in `key`
    selection_text,
    woken, // the page did something for the program while it waited (a reader's click)
};

class WebDriver final : public Driver {
  public:
    WebDriver() {
        m_open.take(g_web_drivers);
        web_host_init();
        m_screen = viewport();
        m_dpi = density();
    }
    ~WebDriver() override {
        for (const auto& [id, surface] : m_surfaces)
            web_host_destroy(static_cast<int>(id));
    }

    std::string_view name() const override { return "web"; }
    Rect screen() const override { return m_screen; }
    int dots_per_inch(SurfaceId) const override { return m_dpi; }

    SurfaceId create_surface(const SurfaceSpec& spec) override {
        SurfaceId id = no_surface;
        Surface& surface = m_surfaces.add(id);
        surface.kind = spec.kind;
        surface.owner = spec.owner;
        surface.title = spec.title;
        web_host_create(static_cast<int>(id), static_cast<int>(spec.kind));
        place(id, surface, spec.rect);
        return id;
    }

    void destroy_surface(SurfaceId id) override {
        if (!m_surfaces.remove(id))
            return;
        web_host_destroy(static_cast<int>(id));
        if (m_focus == id)
            m_focus = no_surface;
        if (m_text_field == id)
            focus_text_field(no_surface, {});
        m_events.forget_surface(id);
    }

    void show_surface(SurfaceId id, bool visible) override {
        Surface* surface = find(id);
        if (!surface || surface->visible == visible)
            return;
        surface->visible = visible;
        web_host_show(static_cast<int>(id), visible ? 1 : 0);
        // The page has a single title, so a frame's text is sent only while it is visible; a title
        // set on a hidden frame is stored and sent here when the frame is shown.
        if (visible && surface->kind == SurfaceKind::frame)
            web_host_set_title(surface->title.c_str());
    }

    void set_title(SurfaceId id, std::string_view utf8) override {
        Surface* surface = find(id);
        if (!surface)
            return;
        surface->title = utf8;
        if (surface->kind == SurfaceKind::frame && surface->visible)
            web_host_set_title(surface->title.c_str());
    }

    void move_surface(SurfaceId id, const Rect& screen_rect) override {
        if (Surface* surface = find(id))
            place(id, *surface, screen_rect);
    }

    Rect surface_rect(SurfaceId id) const override {
        const Surface* surface = m_surfaces.find(id);
        return surface ? surface->rect : Rect{};
    }

    Framebuffer& framebuffer(SurfaceId id) override {
        assert(find(id) && "framebuffer: no such surface");
        return m_surfaces.framebuffer(id);
    }

    void present(SurfaceId id, const Rect& dirty) override {
        Surface* surface = find(id);
        if (!surface)
            return;
        const Framebuffer& fb = surface->framebuffer;
        const Rect part = intersect(dirty, Rect{0, 0, fb.width, fb.height});
        if (part.empty())
            return;
        // The canvas takes bytes R, G, B, A; converted here, in compiled code, so that the
        // page only copies them.
        const int left = part.x, top = part.y, width = part.width, height = part.height;
        m_rgba.resize(static_cast<std::size_t>(width) * height);
        std::uint32_t* to = m_rgba.data();
        for (int y = top; y < top + height; ++y) {
            const std::uint32_t* from = &fb.pixels[static_cast<std::size_t>(y) * fb.width + left];
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = from[x];
                *to++ = 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
            }
        }
        web_host_present(static_cast<int>(id), m_rgba.data(), left, top, width, height);
    }

    void set_focus(SurfaceId id) override {
        if (!find(id))
            return;
        // Key and text events are addressed to this surface, since the page's key records are not
        // matched to one.
        m_focus = id;
        web_host_raise(static_cast<int>(id));
        // Raising a window may cover an open pull-down; those belong on top.
        for (const auto& [other_id, other] : m_surfaces)
            if (other_id != id && other.visible && other.kind == SurfaceKind::popup)
                web_host_raise(static_cast<int>(other_id));
    }

    // The browser has a clipboard only; the primary selection is the page's own.
    void offer_text(Selection selection, std::string_view utf8) override {
        if (selection == Selection::primary) {
            m_primary = utf8;
            return;
        }
        web_host_offer_text(std::string(utf8).c_str());
    }

    void request_text(Selection selection) override {
        if (selection == Selection::primary)
            m_events.push(Event{
                .type = EventType::selection_text, .detail = m_primary, .selection = selection});
        else
            web_host_request_text();
    }

    void focus_text_field(SurfaceId id, const Rect& rect) override {
        m_text_field = find(id) ? id : no_surface;
        if (m_text_field == no_surface)
            web_host_text_field(0, 0, 0, 0, 0);
        else
            web_host_text_field(static_cast<int>(id), rect.x, rect.y, rect.width, rect.height);
    }

    // The page grabs the pointer for the canvas pressed in until the release, which is all
    // the window manager's capture needs.
    void capture_pointer(bool) override {}

    bool next_event(Event& event, bool wait) override {
        for (;;) {
            if (m_events.pop(event))
                return true;
            if (take_input())
                continue;
            if (!wait)
                return false;
            web_host_wait_input();
        }
    }

  private:
    struct Surface {
        SurfaceKind kind = SurfaceKind::frame;
        SurfaceId owner = no_surface;
        std::string title;
        Rect rect;
        Framebuffer framebuffer;
        bool visible = false;
    };

    Surface* find(SurfaceId id) { return m_surfaces.find(id); }

    static int density() {
        return page_density(web_host_pixel_ratio(), web_host_coarse_pointer() != 0);
    }

    static Rect viewport() {
        int size[2] = {0, 0};
        web_host_viewport(size);
        return Rect{0, 0, std::max(size[0], 1), std::max(size[1], 1)};
    }

    // Frames fill the page whatever size is asked for, as a maximised window would; when
    // that differs from the request the window manager hears of it as a host resize.
    // Other surfaces stand where the window manager puts them.
    void place(SurfaceId id, Surface& surface, Rect rect) {
        // At least one pixel each way, so a surface asked for with zero or negative size still has
        // a usable canvas and framebuffer.
        rect.width = std::max(rect.width, 1);
        rect.height = std::max(rect.height, 1);
        if (surface.kind == SurfaceKind::frame) {
            const Rect asked = rect;
            // Both sizes are compared. On an 800x600 page, a move asking for 640x480 leaves the
            // frame unchanged but must still report 800x600, or the window manager would believe
            // its request. When the page itself changes, the request is the old rectangle, and the
            // difference from it triggers the event.
            const Rect before = surface.rect;
            rect = m_screen;
            if (asked.width != rect.width || asked.height != rect.height ||
                before.width != rect.width || before.height != rect.height)
                queue_resized(id, rect);
        }
        surface.rect = rect;
        if (surface.framebuffer.width != rect.width || surface.framebuffer.height != rect.height)
            surface.framebuffer.resize(rect.width, rect.height);
        // Called even when nothing changed, because a new pixel ratio needs the canvas laid out
        // again at the same size.
        web_host_place(static_cast<int>(id), rect.x, rect.y, rect.width, rect.height);
    }

    void queue_resized(SurfaceId id, const Rect& rect) {
        m_events.remove_if([id](const Event& event) {
            return event.surface == id && event.type == EventType::resized;
        });
        m_events.push(Event{
            .type = EventType::resized, .surface = id, .width = rect.width, .height = rect.height});
    }

    // Translates the page's oldest input record into driver events; false if there is none.
    bool take_input() {
        constexpr int capacity = 64;
        int record[7] = {};
        char code[capacity] = {}, key[capacity] = {};
        if (!web_host_next_input(record, code, key, capacity))
            return false;
        const auto type = static_cast<Input>(record[0]);
        const auto mods = static_cast<std::uint8_t>(record[5]);
        switch (type) {
        case Input::pointer_move:
        case Input::pointer_down:
        case Input::pointer_up: {
            const auto id = static_cast<SurfaceId>(record[1]);
            if (!find(id))
                break;
            EventType event_type = EventType::pointer_move;
            if (type == Input::pointer_down)
                event_type = EventType::pointer_down;
            else if (type == Input::pointer_up)
                event_type = EventType::pointer_up;
            m_events.push(Event{.type = event_type,
                                .surface = id,
                                .x = record[2],
                                .y = record[3],
                                .button = event_type == EventType::pointer_move ? 0 : record[4],
                                .mods = translate_mods(mods),
                                .time_ms = static_cast<std::uint32_t>(record[6])});
            break;
        }
        case Input::key_down:
        case Input::key_up: {
            const Key k = translate_key(code, key);
            const bool down = type == Input::key_down;
            if (k != Key::none)
                m_events.push(Event{.type = down ? EventType::key_down : EventType::key_up,
                                    .surface = m_focus,
                                    .key = k,
                                    .mods = translate_mods(mods)});
            if (down) {
                if (const char32_t ch = typed_character(key, k, mods))
                    m_events.push(Event{.type = EventType::text,
                                        .surface = m_focus,
                                        .mods = translate_mods(mods),
                                        .ch = ch});
            }
            break;
        }
        case Input::viewport: {
            // The window's size, its device pixel ratio or its kind of pointer changed: frames
            // take the new size,
            // and every canvas is laid out again at the (perhaps new) ratio. A new density
            // is told first, so that the windows take their new sizes before the frame's
            // resize to the page.
            m_screen = viewport();
            if (const int dpi = density(); dpi != m_dpi) {
                m_dpi = dpi;
                for (const auto& [id, surface] : m_surfaces)
                    m_events.push(Event{.type = EventType::density, .surface = id, .dpi = dpi});
            }
            for (auto& [id, surface] : m_surfaces)
                place(id, surface, surface.rect);
            break;
        }
        case Input::deactivated:
            m_events.push(Event{.type = EventType::deactivated});
            break;
        case Input::woken:
            m_events.push(Event{.type = EventType::woken});
            break;
        case Input::text:
            for (const char32_t ch : characters_of(key))
                m_events.push(Event{.type = EventType::text, .surface = m_focus, .ch = ch});
            break;
        case Input::selection_text: {
            // A field's text is short; a longer one is cut at a character's end.
            std::string text(4096, '\0');
            web_host_taken_text(text.data(), static_cast<int>(text.size()));
            text.resize(std::char_traits<char>::length(text.c_str()));
            m_events.push(Event{.type = EventType::selection_text,
                                .detail = std::move(text),
                                .selection = Selection::clipboard});
            break;
        }
        }
        return true;
    }

    core::SurfaceTable<Surface> m_surfaces;
    core::EventQueue m_events;
    std::vector<std::uint32_t> m_rgba; // the part being presented, as the canvas takes it
    Rect m_screen;
    int m_dpi = plain_dpi;
    SurfaceId m_focus = no_surface;
    SurfaceId m_text_field = no_surface; // whose entry field the page's editable element serves
    std::string m_primary;
    core::OneAtATime::Claim m_open;
};

} // namespace
} // namespace web

std::unique_ptr<Driver> make_web_driver(std::string& error) {
    if (!web::g_web_drivers.available(error))
        return nullptr;
    return std::make_unique<web::WebDriver>();
}

} // namespace pm::driver
