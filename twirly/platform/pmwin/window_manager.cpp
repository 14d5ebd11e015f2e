// Windows: the handle table, creation and destruction, position and size, visibility, the
// mapping to device pixels, and classes.
#include "pmwin/window_manager.h"

#include <algorithm>
#include <cassert>

#include "pmgpi/device_mapping.h"
#include "pmgpi/presentation_space.h"
#include "pmwin/rects.h"
#include "res/cp850.h"

namespace pm::win {

namespace {

// Called from the initialiser list so that the assertion comes before the presenter is built from
// the dereferenced driver.
std::unique_ptr<driver::Driver> checked(std::unique_ptr<driver::Driver> driver) {
    assert(driver && "a window manager needs a driver");
    return driver;
}

} // namespace

WindowManager::WindowManager(std::unique_ptr<driver::Driver> driver)
    : m_driver(checked(std::move(driver))), m_presenter(*m_driver) {
    set_density(m_driver->dots_per_inch(driver::no_surface));
    register_builtin_classes(*this);
}

WindowManager::~WindowManager() {
    if (m_accessibility)
        m_accessibility->set_key_verdict(nullptr);
    if (m_key_timer != 0)
        m_driver->watches().remove_timer(m_key_timer);
    destroy_all_windows();
    // The display may go while the windows are taken down; the program says so all the same.
    driver::Event event;
    // Takes what is already queued without waiting, and stops at the first loss of the display or
    // when the queue is empty.
    while (!m_display_lost && m_driver->next_event(event, false))
        if (event.type == driver::EventType::display_lost)
            lose_display(event.detail);
}

void WindowManager::destroy_all_windows() {
    // The list is read afresh on each pass, because a window's WM_DESTROY handler may destroy
    // other top-level windows too.
    while (!m_top_levels.empty())
        destroy_window(m_top_levels.back());
}

const Window* WindowManager::find(HWND hwnd) const {
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// The pointer holds until the window is destroyed. Any send may do that, so callers look the
// handle up again afterwards instead of keeping the pointer.
Window* WindowManager::writable(HWND hwnd) {
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

bool WindowManager::is_visible(HWND hwnd) const {
    for (const Window* w = find(hwnd); w; w = find(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (w->parent == HWND_DESKTOP)
            return true;
    }
    // Reached when the handle is unknown or a parent on the way up is no longer in the table; such
    // a window counts as not visible.
    return false;
}

bool WindowManager::is_enabled(HWND hwnd) const {
    for (const Window* w = find(hwnd); w; w = find(w->parent)) {
        if (w->style & WS_DISABLED)
            return false;
        if (w->parent == HWND_DESKTOP)
            return true;
    }
    return false;
}

HWND WindowManager::top_level(HWND hwnd) const {
    for (const Window* w = find(hwnd); w; w = find(w->parent))
        if (w->parent == HWND_DESKTOP)
            return w->handle;
    return NULLHANDLE;
}

HWND WindowManager::top_level_of_surface(driver::SurfaceId surface) const {
    for (HWND top : m_top_levels)
        if (const Window* w = find(top); w && w->surface == surface)
            return top;
    return NULLHANDLE;
}

driver::Rect WindowManager::screen_device_rect(LONG x, LONG y, LONG cx, LONG cy) {
    return to_device_rect(RECTL{x, y, x + cx, y + cy}, m_driver->screen().height);
}

HWND WindowManager::create_window(const NewWindow& spec) {
    const WindowClass* wc = find_class(spec.class_name);
    if (!wc)
        return NULLHANDLE;
    Window* parent_window = nullptr;
    if (spec.parent != HWND_DESKTOP) {
        parent_window = writable(spec.parent);
        if (!parent_window)
            return NULLHANDLE;
    }

    auto window = std::make_unique<Window>();
    Window& w = *window;
    // Handles count up and are not handed out again after a window goes, so a stale handle finds
    // nothing rather than a newer window.
    w.handle = m_next_handle++;
    w.window_class = wc;
    // The window has its own copy, so set_procedure can replace it for this window alone, and
    // registering the class again leaves it as it is.
    w.proc = wc->proc;
    w.style = spec.style;
    w.id = spec.id;
    w.parent = spec.parent;
    w.owner = spec.owner;
    w.x = spec.x;
    w.y = spec.y;
    w.cx = std::max<LONG>(spec.cx, 0);
    w.cy = std::max<LONG>(spec.cy, 0);
    w.placed = {w.x, w.y, w.cx, w.cy, m_dpi};
    w.text = spec.text;
    const HWND hwnd = w.handle;
    // The window enters the table before WM_CREATE is sent, so its procedure can already use the
    // handle. The reference w stays good, since only the owning pointer moves.
    m_windows.emplace(hwnd, std::move(window));

    if (parent_window) {
        // Later children lie on top: window_at searches this list from the back.
        parent_window->children.push_back(hwnd);
    } else {
        driver::SurfaceSpec surface;
        surface.kind = spec.kind;
        surface.title = res::cp850_to_utf8(spec.text);
        surface.rect = screen_device_rect(w.x, w.y, w.cx, w.cy);
        surface.anchor = spec.anchor;
        // The owner may be a child window, which has no surface of its own, so the surface of its
        // top-level window is used. An unknown owner leaves the field at its default.
        if (const Window* o = find(top_level(spec.owner)))
            surface.owner = o->surface;
        w.surface = m_driver->create_surface(surface);
        w.kind = spec.kind;
        m_top_levels.push_back(hwnd);
    }

    send(hwnd, WM_CREATE, MPFROMP(spec.create_params), MPVOID);
    // The procedure may have destroyed its own window while handling WM_CREATE; the caller then
    // gets a null handle.
    if (!find(hwnd))
        return NULLHANDLE;
    if (spec.style & WS_VISIBLE) {
        invalidate(hwnd, nullptr);
        if (!parent_window)
            m_presenter.show(find(hwnd)->surface);
    }
    return hwnd;
}

void WindowManager::destroy_window(HWND hwnd) {
    Window* w = writable(hwnd);
    if (!w || w->destroying)
        return;
    // Set before anything is sent, so that a procedure which destroys the same window again from
    // one of the messages below returns at once instead of recursing.
    w->destroying = true;
    // The focus and the capture leave the window before it goes, through the functions that
    // change them at any other time, so that the windows concerned hear of it.
    if (within(m_focus, hwnd))
        set_focus(focus_after(hwnd));
    if (within(m_capture, hwnd))
        set_capture(NULLHANDLE);
    send(hwnd, WM_DESTROY, MPVOID, MPVOID);
    // The procedure may have destroyed children already; take the list as it is now.
    if (const Window* again = find(hwnd)) {
        // A copy, because each child erases itself from the parent's list as it goes. Children go
        // after their parent has had WM_DESTROY, the topmost first.
        std::vector<HWND> children = again->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            destroy_window(*it);
    }
    w = writable(hwnd);
    if (!w)
        return;
    if (Window* p = writable(w->parent))
        std::erase(p->children, hwnd);
    if (w->surface != driver::no_surface) {
        // The presenter drops the surface while it still exists, so it holds no request for one
        // the driver has destroyed.
        m_presenter.forget(w->surface);
        m_driver->destroy_surface(w->surface);
    }
    std::erase(m_top_levels, hwnd);
    // A window can go between WinBeginPaint and WinEndPaint. Presentation spaces still open on it
    // are released here, as their entries would otherwise name a window that no longer exists.
    for (auto it = m_paints.begin(); it != m_paints.end();) {
        if (it->second.hwnd == hwnd) {
            gpi::destroy_ps(it->first);
            it = m_paints.erase(it);
        } else {
            ++it;
        }
    }
    // Frees the Window together with its text and extra data, so it comes last: w dangles from
    // here on.
    m_windows.erase(hwnd);
}

void WindowManager::set_window_pos(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
    place(hwnd, x, y, cx, cy, Origin::program);
}

// The one path for moves and resizes by the program, the host and a density change. A density
// change leaves `placed` alone, so rounding does not build up: a window given 201 by 101 at 96 dpi
// returns to exactly that after a round of densities. A host resize to 450 by 225 at 144 dpi is
// recorded as such and becomes 300 by 150 at 96.
void WindowManager::place(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, Origin origin) {
    Window* w = writable(hwnd);
    if (!w)
        return;
    cx = std::max<LONG>(cx, 0);
    cy = std::max<LONG>(cy, 0);
    const LONG old_x = w->x, old_y = w->y, old_cx = w->cx, old_cy = w->cy;
    const bool moved = x != w->x || y != w->y;
    const bool sized = cx != old_cx || cy != old_cy;
    // No change means no message, no paint and no call to the driver.
    if (!moved && !sized)
        return;
    w->x = x;
    w->y = y;
    w->cx = cx;
    w->cy = cy;
    // A top-level window's place is the host's to keep: moving it keeps the size it was given.
    if (origin != Origin::density && (sized || w->parent != HWND_DESKTOP))
        w->placed = {x, y, cx, cy, m_dpi};
    if (w->surface != driver::no_surface) {
        // A change that came from the host is already in effect there, so it is not sent back.
        if (origin != Origin::host)
            m_driver->move_surface(w->surface, screen_device_rect(x, y, cx, cy));
    } else if (const Window* p = find(w->parent)) {
        // The parent shows again where the window was and paints under where it is now.
        const RECTL area =
            unite(RECTL{old_x, old_y, old_x + old_cx, old_y + old_cy}, RECTL{x, y, x + cx, y + cy});
        // A 10-wide child moved from x 0 to x 30 invalidates the parent from 0 to 40, the strip
        // between included.
        invalidate(p->handle, &area);
    }
    if (sized) {
        // Each size is packed as two 16-bit halves, the old one in the first parameter and the new
        // one in the second. The procedure may destroy the window here, hence the new lookup
        // below.
        send(hwnd, WM_SIZE, MPFROM2SHORT(old_cx, old_cy), MPFROM2SHORT(cx, cy));
        const Window* now = find(hwnd);
        if (now &&
            ((now->window_class->style & CS_SIZEREDRAW) || now->surface != driver::no_surface))
            invalidate(hwnd, nullptr);
    }
}

void WindowManager::show_window(HWND hwnd, bool show) {
    Window* w = writable(hwnd);
    // Compares the window's own style bit only. A child of a hidden parent can be shown, yet
    // is_visible stays false for it until the parent is shown.
    if (!w || bool(w->style & WS_VISIBLE) == show)
        return;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    if (w->surface != driver::no_surface) {
        if (show)
            m_presenter.show(w->surface);
        else
            m_presenter.hide(w->surface);
    }
    if (show)
        invalidate(hwnd, nullptr);
    else if (const Window* p = find(w->parent))
        invalidate(p->handle, nullptr);
    // Sent last, when the style and the surface already agree with the message and nothing below
    // still needs w.
    send(hwnd, WM_SHOW, MPFROMSHORT(show ? TRUE : FALSE), MPVOID);
}

void WindowManager::enable_window(HWND hwnd, bool enable) {
    Window* w = writable(hwnd);
    // The negated bit reads as "enabled now", so the call returns when the window is already in
    // the state asked for. Children get no message, though is_enabled reports them disabled along
    // with their parent.
    if (!w || !(w->style & WS_DISABLED) == enable)
        return;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    send(hwnd, WM_ENABLE, MPFROMSHORT(enable ? TRUE : FALSE), MPVOID);
}

void WindowManager::set_text(HWND hwnd, std::string text) {
    Window* w = writable(hwnd);
    if (!w)
        return;
    // The text is kept in code page 850, and only the title given to the driver is converted to
    // UTF-8. Nothing is invalidated here.
    w->text = std::move(text);
    if (w->surface != driver::no_surface)
        m_driver->set_title(w->surface, res::cp850_to_utf8(w->text));
}

void WindowManager::set_id(HWND hwnd, USHORT id) {
    if (Window* w = writable(hwnd))
        w->id = id;
}

void WindowManager::set_procedure(HWND hwnd, PFNWP proc) {
    assert(proc && "set_procedure: a window needs a procedure");
    if (Window* w = writable(hwnd))
        w->proc = proc;
}

void WindowManager::set_extra(HWND hwnd, std::unique_ptr<WindowExtra> extra) {
    // The window takes ownership and its previous extra data is freed. If the handle is unknown,
    // the data passed in is freed on return.
    if (Window* w = writable(hwnd))
        w->extra = std::move(extra);
}

driver::Rect WindowManager::device_rect(HWND hwnd) {
    const Window* w = find(hwnd);
    if (!w)
        return {};
    // The result is relative to the top-level window's surface, not to the screen, so that window
    // itself starts at 0, 0.
    if (w->parent == HWND_DESKTOP)
        return driver::Rect{0, 0, static_cast<int>(w->cx), static_cast<int>(w->cy)};
    const driver::Rect pr = device_rect(w->parent);
    // Window coordinates count up from the parent's bottom edge, device rows down from its top. A
    // child at y 10 and 40 high in a 100-high parent starts at row 100 - 50 = 50.
    driver::Rect r = to_device_rect(RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy}, pr.height);
    r.x += pr.x;
    r.y += pr.y;
    return r;
}

POINTL WindowManager::window_point(HWND hwnd, int device_x, int device_y) {
    // The inverse mapping: with that child at x 20, device point (25, 85) is its point (5, 4).
    return to_window_point(device_rect(hwnd), device_x, device_y);
}

bool WindowManager::register_class(const std::string& name, PFNWP proc, ULONG style) {
    if (name.empty() || !proc)
        return false;
    auto& slot = m_classes[name];
    if (!slot)
        slot = std::make_unique<WindowClass>();
    // Windows that exist keep the class object; re-registering changes later windows only.
    slot->name = name;
    slot->proc = proc;
    slot->style = style;
    return true;
}

const WindowClass* WindowManager::find_class(const std::string& name) {
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : it->second.get();
}

HWND WindowManager::window_at(HWND top, int device_x, int device_y) {
    std::function<HWND(HWND)> deepest = [&](HWND hwnd) -> HWND {
        const Window* w = find(hwnd);
        // From the back, so that the topmost of overlapping siblings wins. The search then stays
        // inside that child and does not return to the siblings beneath it. Disabled windows are
        // found too.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            const Window* c = find(*it);
            if (!c || !(c->style & WS_VISIBLE))
                continue;
            const driver::Rect r = device_rect(*it);
            // The right and bottom edges are exclusive, so a point on the border between two
            // adjoining children belongs to just one of them.
            if (device_x >= r.x && device_x < r.x + r.width && device_y >= r.y &&
                device_y < r.y + r.height)
                return deepest(*it);
        }
        return hwnd;
    };
    // The top window's own bounds and visibility are not tested: a point outside all its visible
    // children, even outside the window, gives the top window itself.
    return find(top) ? deepest(top) : NULLHANDLE;
}

} // namespace pm::win
