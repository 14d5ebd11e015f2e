// The window manager's own state and the operations the platform's window classes (frame,
// menu, dialog, controls) build on. Programs see only pmwin.h.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "a11y/adapter.h"
#include "driver/driver.h"
#include "pmwin.h"
#include "pmwin/presenter.h"
#include "pmwin/private_messages.h"

namespace pm::win {

// What a built-in window class keeps per window; owned by the window.
struct WindowExtra {
    virtual ~WindowExtra() = default;
};

// What a new window is made of: WinCreateWindow's arguments, and for a top-level window the
// kind of surface it stands on.
struct NewWindow {
    HWND parent = HWND_DESKTOP;
    std::string class_name = {};
    std::string text = {}; // code page 850
    ULONG style = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    HWND owner = NULLHANDLE;
    USHORT id = 0;
    PVOID create_params = nullptr; // what WM_CREATE carries in mp1
    driver::SurfaceKind kind = driver::SurfaceKind::frame;
    driver::Rect anchor = {}; // a pull-down's: the screen rectangle it opens from
};

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
};

// A window's state belongs to the window manager: the rest of the platform reads it through
// WindowManager::find() and changes it only through the window manager's operations.
struct Window {
    HWND handle = NULLHANDLE;
    const WindowClass* window_class = nullptr;
    PFNWP proc = nullptr;
    ULONG style = 0;
    USHORT id = 0;
    HWND parent = NULLHANDLE; // HWND_DESKTOP for top-level windows
    HWND owner = NULLHANDLE;
    std::vector<HWND> children; // bottom to top
    // Position of the lower-left corner in the parent's coordinates (for a top-level window:
    // the screen's, origin at its lower-left corner), and the size, in window pixels.
    LONG x = 0, y = 0, cx = 0, cy = 0;
    // The rectangle as the program or the host last set it, and the density it was set at: at
    // any other density the rectangle derives from this one, so that a round of changes of
    // density comes back to it exactly.
    struct Placement {
        LONG x = 0, y = 0, cx = 0, cy = 0;
        int dpi = 0;
    } placed;
    RECTL invalid{0, 0, 0, 0}; // window coordinates; empty when xLeft >= xRight
    std::string text;          // code page 850
    driver::SurfaceId surface = driver::no_surface;        // top-level windows only
    driver::SurfaceKind kind = driver::SurfaceKind::frame; // top-level windows only
    bool destroying = false;
    std::unique_ptr<WindowExtra> extra;
};

// The state of the one connection (anchor block) of the program's thread.
class WindowManager {
  public:
    explicit WindowManager(std::unique_ptr<driver::Driver> driver);
    ~WindowManager();

    driver::Driver& driver() { return *m_driver; }

    // The desktop's density (dots per inch) that the font, the theme and new windows follow.
    // A change keeps every window's size on the screen: each rectangle is the one it was last
    // set to, scaled from the density it was set at.
    int density() const { return m_dpi; }
    void set_density(int dpi);

    // Windows
    const Window* find(HWND hwnd) const;
    bool is_visible(HWND hwnd) const; // it and all its ancestors have WS_VISIBLE
    // It and all its ancestors are enabled; a window that is not takes no input.
    bool is_enabled(HWND hwnd) const;
    HWND top_level(HWND hwnd) const; // the ancestor whose parent is the desktop
    HWND top_level_of_surface(driver::SurfaceId surface) const;
    HWND create_window(const NewWindow& spec);
    void destroy_window(HWND hwnd);
    // Every window that is left, newest top-level window first.
    void destroy_all_windows();
    void set_window_pos(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy);
    void show_window(HWND hwnd, bool show);
    // Sets or clears WS_DISABLED and tells the window (WM_ENABLE). Nothing is repainted: a
    // class whose look shows it repaints on WM_ENABLE.
    void enable_window(HWND hwnd, bool enable);
    // The text as stored, without WM_SETWINDOWTEXT; a top-level window's host title follows.
    void set_text(HWND hwnd, std::string text);
    void set_id(HWND hwnd, USHORT id);
    // The window's procedure from now on (a dialog's own procedure in place of its class's).
    void set_procedure(HWND hwnd, PFNWP proc);
    // What the window's class keeps for it.
    void set_extra(HWND hwnd, std::unique_ptr<WindowExtra> extra);
    // The window's rectangle in its surface's framebuffer, device pixels, top-left origin.
    driver::Rect device_rect(HWND hwnd);
    // A point of the window (window pixels, y upwards) from a surface point (device pixels).
    POINTL window_point(HWND hwnd, int device_x, int device_y);
    // Screen rectangle in PM coordinates of a top-level window, from a device rect and back.
    driver::Rect screen_device_rect(LONG x, LONG y, LONG cx, LONG cy);

    // Classes
    bool register_class(const std::string& name, PFNWP proc, ULONG style);
    const WindowClass* find_class(const std::string& name);

    // Messages
    MRESULT send(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
    bool post(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
    // Calls the procedure of a message taken from the queue.
    MRESULT dispatch(const QMSG& qmsg);
    // Next message for the program: posted messages first, then input from the driver, then
    // a paint for an invalid window; waits for the driver when there is nothing to do.
    bool get_message(QMSG& qmsg);
    // Runs a modal loop until `done` is true (dispatching every message on the way); a quit
    // message ends it early and is posted again for the loop outside. Returns false then.
    bool run_modal_loop(const std::function<bool()>& done);
    // The display is gone: from now on every message loop gets WM_QUIT at once, and the
    // failure is noted for the program's start-up code to report.
    void lose_display(const std::string& detail);
    bool display_lost() const { return m_display_lost; }

    // Painting
    // Marks `rect` of the window (all of it for null) to be painted, and the part of each child
    // under it: a parent's paint covers its children, so they are painted again after it.
    void invalidate(HWND hwnd, const RECTL* rect);
    HPS begin_paint(HWND hwnd);
    void end_paint(HPS hps);

    // Focus and capture
    void set_focus(HWND hwnd);
    HWND focus() const { return m_focus; }
    void set_capture(HWND hwnd);
    HWND capture() const { return m_capture; }
    // The top-level window the user works in: the one holding the focus, or for a pull-down
    // the window of its menu bar; none while another program has the keyboard.
    HWND active_window() const;
    // Sees every message on its way to a window procedure, before the procedure does:
    // `posted` tells a message dispatched from the queue from one sent directly.
    using MessageHook = std::function<void(HWND, USHORT, MPARAM, MPARAM, bool posted)>;
    void set_message_hook(MessageHook hook) { m_message_hook = std::move(hook); }

    // Accessibility: while the adapter listens, the tree is built again at the end of every
    // loop turn that found the program idle, and its changes go to the adapter. Without an
    // adapter nothing is built.
    void set_accessibility_adapter(std::shared_ptr<a11y::Adapter> adapter);

    // Selections: the text (UTF-8) goes to the host, or is asked of it for `hwnd`, which
    // hears PMM_SELECTIONTEXT when it arrives (if it still exists).
    void offer_text(driver::Selection selection, std::string_view utf8);
    void request_text(HWND hwnd, driver::Selection selection);

  private:
    Window* writable(HWND hwnd);
    void update_accessibility();
    // Looks for a screen reader's bus once, after the first frame, so that it never delays
    // it; a platform without one leaves it at that.
    void seek_accessibility();
    // A reader's requests (a node's action, the focus moved to it, an edit of a field's text,
    // a menu's highlight moved), kept for the loop in the order they came (see a11y::Adapter).
    bool request_action(a11y::NodeId id, a11y::Adapter::Request request);
    bool request_text_edit(a11y::NodeId id, const a11y::Adapter::TextEdit& edit);
    bool request_select(a11y::NodeId id);
    void do_reader_requests();
    // Who moved or sized a window: the program (the host is told), the host (it was), or a
    // change of density (the host is told; the window keeps its placement).
    enum class Origin { program, host, density };
    void place(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, Origin origin);
    // Whether `hwnd` is `ancestor` or lies within it.
    bool within(HWND hwnd, HWND ancestor) const;
    // Where the focus goes when `leaving` (which has it, or holds it) goes away.
    HWND focus_after(HWND leaving) const;
    void translate(const driver::Event& event);
    // Keys go to the reader's adapter first (see a11y::Adapter::offer_key), and are held, in
    // the order they came, while it decides; a verdict that does not come within
    // key_patience lets the key through, so that a reader that hangs eats no keys.
    static constexpr std::chrono::milliseconds key_patience{200};
    void offer_key(const driver::Event& event);
    void take_key_verdict(std::uint64_t ticket, bool consumed);
    // Gives the first held key once its verdict is in; false when there is none to give.
    bool release_offered_key();
    // Points the timer at the deadline of the first key still waiting (or stops it).
    void arm_key_deadline();
    // A key as typed: held for a paste's text while one is awaited, else translated.
    void deliver_key(const driver::Event& event);
    // The keys held for a paste, one at a time, once no text is awaited; false when there is
    // none to give.
    bool release_held_key();
    void translate_pointer(const driver::Event& event);
    // The host has made the top-level window's surface width by height already.
    void take_host_size(HWND top, int width, int height);
    void translate_key(const driver::Event& event);
    HWND window_at(HWND top, int device_x, int device_y);
    // Repaints the title bars of the windows that became active or inactive.
    void note_activation();
    bool next_paint(QMSG& qmsg);

    // Pixels of a child that its parent's paint may cover, to be put back (see begin_paint).
    struct KeptPixels {
        driver::Rect rect;
        std::vector<std::uint32_t> pixels; // rows of rect.width, top first
    };
    struct Paint {
        HWND hwnd;
        driver::Rect dirty;
        std::vector<KeptPixels> kept;
    };

    std::unique_ptr<driver::Driver> m_driver;
    Presenter m_presenter;
    std::unordered_map<HWND, std::unique_ptr<Window>> m_windows;
    std::vector<HWND> m_top_levels; // creation order
    std::unordered_map<std::string, std::unique_ptr<WindowClass>> m_classes;
    std::deque<QMSG> m_queue;
    std::unordered_map<HPS, Paint> m_paints;
    MessageHook m_message_hook;
    HWND m_next_handle = 0x10000;
    HWND m_focus = NULLHANDLE;
    HWND m_capture = NULLHANDLE;
    bool m_program_active = true;
    HWND m_pointer_window = NULLHANDLE; // where the latest pointer move went
    // Where the latest pointer event found the pointer, in screen device pixels; none before
    // the first.
    struct ScreenPoint {
        int x = 0, y = 0;
        friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
    };
    std::optional<ScreenPoint> m_pointer_at;
    // The latest press of the left button that may begin a double click.
    struct Press {
        HWND window = NULLHANDLE;
        ScreenPoint at;
        std::uint32_t time_ms = 0;
    };
    std::optional<Press> m_last_press;
    std::vector<HWND> m_text_requesters; // in the order their requests went to the driver
    // Keys that came while a selection's text was on its way: they follow the text, in the
    // order typed, as they would have had it come at once.
    std::vector<driver::Event> m_held_keys;
    struct OfferedKey {
        driver::Event event;
        std::uint64_t ticket = 0;
        // A text event that came with the key pressed before it shares its verdict.
        enum class Verdict { waiting, pass, drop, as_its_press } verdict = Verdict::waiting;
        std::chrono::steady_clock::time_point deadline;
    };
    std::deque<OfferedKey> m_offered_keys;
    std::uint64_t m_next_key_ticket = 1;
    int m_key_timer = 0;          // in the driver's watches; 0 until a key first waits
    bool m_press_dropped = false; // the verdict on the latest key pressed
    driver::EventType m_last_key_type = driver::EventType::key_up;
    HWND m_shown_active = NULLHANDLE; // the active window as its title bar shows it
    bool m_display_lost = false;
    int m_dpi = 0;
    std::shared_ptr<a11y::Adapter> m_accessibility;
    a11y::Tree m_accessible_tree; // as the adapter was last told
    bool m_accessibility_sought = false;
    struct ReaderRequest {
        enum class Kind { action, focus, edit, select };
        Kind kind;
        a11y::NodeId node;
        a11y::Adapter::TextEdit edit;
    };
    std::vector<ReaderRequest> m_reader_requests;
};

// The connection made by WinInitialize; asserts that there is one.
WindowManager& manager();
bool connected();
// Makes the connection (WinInitialize) over the driver chosen with use_driver, or else the
// real display; false when there is none, and last_error() says why.
bool connect();
// Takes the windows that are left down and ends the connection (WinTerminate).
void disconnect();

// Tests and other programs may choose the driver before WinInitialize; without one,
// WinInitialize opens the real display ("desktop").
void use_driver(std::unique_ptr<driver::Driver> driver);
// A message hook for the window manager the next WinInitialize makes (for tests that record
// every message from the start).
void use_message_hook(WindowManager::MessageHook hook);
// The accessibility adapter the next WinInitialize gives its window manager.
void use_accessibility_adapter(std::shared_ptr<a11y::Adapter> adapter);
// Why the last WinInitialize failed.
const std::string& last_error();

template <typename T> T* extra_of(HWND hwnd) {
    const Window* w = manager().find(hwnd);
    return w ? dynamic_cast<T*>(w->extra.get()) : nullptr;
}

// Registers the built-in window classes (frame, menu, dialog, controls).
void register_builtin_classes(WindowManager& wm);

} // namespace pm::win
