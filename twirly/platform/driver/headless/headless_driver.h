// A display driver with no display: every surface an in-memory framebuffer on a 1920 by 1080
// screen, events queued by the test that plays the user. Besides the driver interface it lets
// a test look at every surface, at what the host would show of it, follow every present, and
// write any surface as a PNG.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "driver/core/event_queue.h"
#include "driver/core/surface_table.h"
#include "driver/driver.h"

namespace pm::driver::headless {

class HeadlessDriver final : public Driver {
  public:
    static constexpr Rect screen_rect{0, 0, 1920, 1080};
    // The colour of framebuffer pixels nothing has painted since the surface took its size:
    // no colour of the palette, nor a blend of two, so a test can tell what was never painted.
    static constexpr std::uint32_t unpainted = 0x00123457;

    struct Surface {
        SurfaceSpec spec; // as created; spec.title and spec.rect follow later changes
        bool visible = false;
        Framebuffer framebuffer;
        int present_count = 0;
        Rect last_present; // the dirty rectangle of the latest present()
        // What the host shows of the surface: the framebuffer's pixels as of the presents,
        // `unpainted` where nothing was presented since the surface took its size. Kept only
        // while a present handler follows the presents (it costs a copy per present).
        Framebuffer picture;
        bool host_decorated = true;
        std::uint8_t resize_pointer = edge_none;
    };

    // Called when next_event(…, true) finds the queue empty: the test looks at the pixels and
    // pushes the user's next actions. If the queue is still empty afterwards, next_event
    // delivers a quit event, so a scripted run always ends.
    using IdleHandler = std::function<void(HeadlessDriver&)>;
    // Called after each present, when the surface's picture holds the presented pixels.
    using PresentHandler =
        std::function<void(const HeadlessDriver&, SurfaceId, const Rect& presented)>;

    HeadlessDriver() = default;

    // Driver
    std::string_view name() const override { return "headless"; }
    Rect screen() const override { return screen_rect; }
    int dots_per_inch(SurfaceId) const override { return m_dpi; }
    SurfaceId create_surface(const SurfaceSpec& spec) override;
    void destroy_surface(SurfaceId id) override;
    void show_surface(SurfaceId id, bool visible) override;
    void set_title(SurfaceId id, std::string_view utf8) override;
    void move_surface(SurfaceId id, const Rect& screen_rect) override;
    Rect surface_rect(SurfaceId id) const override;
    Framebuffer& framebuffer(SurfaceId id) override;
    void present(SurfaceId id, const Rect& dirty) override;
    void set_focus(SurfaceId id) override;
    void capture_pointer(bool on) override { m_captured = on; }
    bool next_event(Event& event, bool wait) override;
    bool host_decorates(SurfaceId id) const override;
    void begin_move(SurfaceId id) override;
    void begin_resize(SurfaceId id, std::uint8_t edges) override;
    void show_resize_pointer(SurfaceId id, std::uint8_t edges) override;
    void offer_text(Selection selection, std::string_view utf8) override;
    void request_text(Selection selection) override;
    void focus_text_field(SurfaceId id, const Rect& rect) override {
        m_text_field = {id, id == no_surface ? Rect{} : rect};
    }

    // What the program asked the host to do with the pointer's press: a move, or a resize
    // by some edges, of a surface.
    struct HostRequest {
        enum Kind { move, resize } kind = move;
        SurfaceId surface = no_surface;
        std::uint8_t edges = edge_none;
    };
    // Frame surfaces made from now on carry no decoration of the host's (as on a compositor
    // that leaves decoration to its clients); set by the test before the program starts.
    void leave_decorations_to_program() { m_decorates = false; }
    // The host begins or stops decorating a frame surface while it is shown (a compositor
    // decides when it first configures the surface), giving it width by height with the
    // change, or leaving the size to the program (0 by 0).
    void host_decorate(SurfaceId id, bool decorates, int width = 0, int height = 0);
    const std::vector<HostRequest>& host_requests() const { return m_host_requests; }
    // The resize edges the pointer shows over a surface (edge_none: the arrow).
    std::uint8_t resize_pointer(SurfaceId id) const;

    // The test's side: events in, state out.
    void push_event(const Event& event) { m_events.push(event); }
    void set_idle_handler(IdleHandler handler) { m_idle = std::move(handler); }
    void set_present_handler(PresentHandler handler) { m_on_present = std::move(handler); }
    std::size_t pending_events() const { return m_events.size(); }

    std::vector<SurfaceId> surfaces() const; // live surfaces, oldest first
    bool has_surface(SurfaceId id) const { return m_surfaces.contains(id); }
    const Surface& surface(SurfaceId id) const;
    // Visible surfaces of `kind`, oldest first.
    std::vector<SurfaceId> visible_surfaces(SurfaceKind kind) const;
    SurfaceId focus() const { return m_focus; }
    // The entry field that has the focus, as the window manager told the host.
    struct TextField {
        SurfaceId surface = no_surface;
        Rect rect;
    };
    const TextField& text_field() const { return m_text_field; }
    bool pointer_captured() const { return m_captured; }
    int present_count(SurfaceId id) const { return surface(id).present_count; }
    std::uint32_t pixel(SurfaceId id, int x, int y) const;

    // Writes the surface's framebuffer as an RGB PNG; false (and `error`) if the file fails.
    bool write_png(SurfaceId id, const std::string& path, std::string& error) const;

    // A user's actions as the host would report them, in surface coordinates.
    void pointer_move(SurfaceId id, int x, int y);
    void pointer_down(SurfaceId id, int x, int y, int button = 1);
    void pointer_up(SurfaceId id, int x, int y, int button = 1);
    // Move, press and release at one place. Each press comes a second after the one before
    // it on the host's clock, so that separate clicks never make a double click...
    void click(SurfaceId id, int x, int y, int button = 1);
    // ...but these two do, the second press following the first by `interval_ms`.
    void double_click(SurfaceId id, int x, int y, std::uint32_t interval_ms = 200);
    // The selections as the host holds them: what the program offered last, or what another
    // program put there (set_selection_text: another program takes the selection).
    const std::string& selection_text(Selection selection) const;
    void set_selection_text(Selection selection, std::string utf8);
    // How many times the program offered a selection's text.
    int offer_count(Selection selection) const;
    // key_down, the typed character if the key makes one, key_up, to the focused surface.
    // With mods, the modifier keys go down first and up last, as on a real keyboard; with
    // Ctrl or Alt held no character is typed.
    void key_press(Key key, std::uint8_t mods = mod_none);
    // Each character as a key press (Shift for capitals and shifted punctuation); characters
    // without a key of their own arrive as a text event alone.
    void type_text(std::u32string_view text);
    // The key held down until the host has repeated it `repeats` times, then released; each
    // repeat types the key's character again.
    void key_hold(Key key, int repeats);
    void request_close(SurfaceId id);
    // The host resizes a surface: its framebuffer takes the new size, and a resized event
    // follows, then an expose, as a display server reports them.
    void host_resize(SurfaceId id, int width, int height);
    // The host lost the surface's pixels (another window covered it): an expose event.
    void host_expose(SurfaceId id);
    // The host (or the user, by the title bar) moves a surface's top-left corner to x, y.
    void host_move(SurfaceId id, int x, int y);
    // The user turns to another program, and back.
    void deactivate();
    void activate();
    // The display goes away; nothing queued after it is delivered.
    void lose_display(std::string detail);
    // The desktop's density becomes `dpi`: new surfaces open at it, and each live surface
    // reports the change with a density event.
    void set_dots_per_inch(int dpi);

  private:
    static void take_size(Framebuffer& framebuffer, int width, int height);
    void push_key(EventType type, Key key, std::uint8_t mods);
    void push_pointer(EventType type, SurfaceId id, int x, int y, int button);
    static std::size_t index(Selection selection) { return static_cast<std::size_t>(selection); }

    core::SurfaceTable<Surface> m_surfaces;
    core::EventQueue m_events;
    IdleHandler m_idle;
    PresentHandler m_on_present;
    SurfaceId m_focus = no_surface;
    TextField m_text_field;
    bool m_captured = false;
    bool m_in_idle = false;
    int m_dpi = plain_dpi;
    bool m_decorates = true;
    std::vector<HostRequest> m_host_requests;
    std::uint32_t m_clock_ms = 0;
    std::string m_selection_text[2];
    int m_offer_count[2] = {};
};

} // namespace pm::driver::headless
