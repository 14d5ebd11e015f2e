// Driver events into messages: pointer messages to the window under the pointer (or the
// capture), keys to the focus window, host requests to the frame they concern.
#include <algorithm>
#include <cstdlib>

#include "codepage850.h"
#include "pmgpi/device_mapping.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"

namespace pm::win {

namespace {

USHORT virtual_key(driver::Key key) {
    using driver::Key;
    switch (key) {
    case Key::backspace:
        return VK_BACKSPACE;
    case Key::tab:
        return VK_TAB;
    case Key::enter:
        return VK_ENTER;
    case Key::escape:
        return VK_ESC;
    case Key::space:
        return VK_SPACE;
    case Key::left:
        return VK_LEFT;
    case Key::right:
        return VK_RIGHT;
    case Key::up:
        return VK_UP;
    case Key::down:
        return VK_DOWN;
    case Key::home:
        return VK_HOME;
    case Key::end:
        return VK_END;
    case Key::page_up:
        return VK_PAGEUP;
    case Key::page_down:
        return VK_PAGEDOWN;
    case Key::insert:
        return VK_INSERT;
    case Key::del:
        return VK_DELETE;
    case Key::shift:
        return VK_SHIFT;
    case Key::ctrl:
        return VK_CTRL;
    case Key::alt:
        return VK_ALT;
    default:
        break;
    }
    const auto k = static_cast<unsigned>(key);
    if (k >= static_cast<unsigned>(Key::f1) && k <= static_cast<unsigned>(Key::f12))
        return static_cast<USHORT>(VK_F1 + (k - static_cast<unsigned>(Key::f1)));
    return 0;
}

USHORT key_flags(std::uint8_t mods) {
    USHORT flags = 0;
    if (mods & driver::mod_shift)
        flags |= KC_SHIFT;
    if (mods & driver::mod_ctrl)
        flags |= KC_CTRL;
    if (mods & driver::mod_alt)
        flags |= KC_ALT;
    return flags;
}

// A second press within this time and distance of the first makes a double click.
constexpr std::uint32_t double_click_ms = 500;
constexpr int double_click_distance = 4; // device pixels, either way

} // namespace

void WindowManager::offer_text(driver::Selection selection, std::string_view utf8) {
    m_driver->offer_text(selection, utf8);
}

void WindowManager::request_text(HWND hwnd, driver::Selection selection) {
    m_text_requesters.push_back(hwnd);
    m_driver->request_text(selection);
}

bool WindowManager::release_held_key() {
    if (!m_text_requesters.empty() || m_held_keys.empty())
        return false;
    const driver::Event key = std::move(m_held_keys.front());
    m_held_keys.erase(m_held_keys.begin());
    translate_key(key);
    return true;
}

void WindowManager::deliver_key(const driver::Event& event) {
    if (!m_text_requesters.empty() || !m_held_keys.empty())
        m_held_keys.push_back(event);
    else
        translate_key(event);
}

#if defined(__EMSCRIPTEN__)
// The page's readers hear keys on the page itself: no key is held for them.
void WindowManager::offer_key(const driver::Event& event) {
    deliver_key(event);
}

bool WindowManager::release_offered_key() {
    return false;
}
#else
void WindowManager::offer_key(const driver::Event& event) {
    using Verdict = OfferedKey::Verdict;
    // The character a key types comes as a text event straight after the key's press; it is
    // not a key of its own to a reader, and goes, or stays away, with its key.
    const bool of_its_press =
        event.type == driver::EventType::text && m_last_key_type == driver::EventType::key_down;
    m_last_key_type = event.type;
    const bool offered_before = !m_offered_keys.empty();
    if (!offered_before && !(m_accessibility && m_accessibility->listening())) {
        if (event.type == driver::EventType::key_down)
            m_press_dropped = false;
        deliver_key(event);
        return;
    }
    if (of_its_press) {
        m_offered_keys.push_back({event, 0, Verdict::as_its_press, {}});
        return;
    }
    // Queued before the adapter hears of it, so that even a verdict given at once finds it.
    const std::uint64_t ticket = m_next_key_ticket++;
    m_offered_keys.push_back(
        {event, ticket, Verdict::waiting, std::chrono::steady_clock::now() + key_patience});
    const bool held = m_accessibility && m_accessibility->listening() &&
                      m_accessibility->offer_key(event, ticket);
    if (!held) {
        for (OfferedKey& key : m_offered_keys)
            if (key.ticket == ticket && key.verdict == Verdict::waiting)
                key.verdict = Verdict::pass;
    }
    if (!offered_before && m_offered_keys.size() == 1 &&
        m_offered_keys.front().verdict != Verdict::waiting) {
        // Nothing waits: the key goes on as it would have without a reader.
        release_offered_key();
        return;
    }
    arm_key_deadline();
}

void WindowManager::take_key_verdict(std::uint64_t ticket, bool consumed) {
    for (OfferedKey& key : m_offered_keys) {
        if (key.ticket == ticket && key.verdict == OfferedKey::Verdict::waiting) {
            key.verdict = consumed ? OfferedKey::Verdict::drop : OfferedKey::Verdict::pass;
            arm_key_deadline();
            return;
        }
    }
    // A verdict that came too late, or for a key of another window manager: the key has gone.
}

bool WindowManager::release_offered_key() {
    using Verdict = OfferedKey::Verdict;
    if (m_offered_keys.empty() || m_offered_keys.front().verdict == Verdict::waiting)
        return false;
    const OfferedKey key = std::move(m_offered_keys.front());
    m_offered_keys.pop_front();
    bool dropped = key.verdict == Verdict::drop;
    if (key.verdict == Verdict::as_its_press)
        dropped = m_press_dropped;
    else if (key.event.type != driver::EventType::key_up)
        m_press_dropped = dropped;
    if (!dropped)
        deliver_key(key.event);
    arm_key_deadline();
    return true;
}

void WindowManager::arm_key_deadline() {
    const auto waiting =
        std::find_if(m_offered_keys.begin(), m_offered_keys.end(),
                     [](const OfferedKey& k) { return k.verdict == OfferedKey::Verdict::waiting; });
    if (waiting == m_offered_keys.end()) {
        if (m_key_timer != 0)
            m_driver->watches().set_timer(m_key_timer, key_patience, false);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const auto left =
        std::max(std::chrono::milliseconds(0),
                 std::chrono::ceil<std::chrono::milliseconds>(waiting->deadline - now));
    if (m_key_timer == 0) {
        // The first key still waiting goes through when its time is up; the keys behind it
        // have later deadlines, and the timer is pointed at the next one's.
        m_key_timer = m_driver->watches().add_timer(left, true, [this] {
            for (OfferedKey& key : m_offered_keys) {
                if (key.verdict == OfferedKey::Verdict::waiting) {
                    key.verdict = OfferedKey::Verdict::pass;
                    break;
                }
            }
            arm_key_deadline();
        });
    } else {
        // Enabling again starts the wait from now.
        m_driver->watches().set_timer(m_key_timer, left, false, now);
        m_driver->watches().set_timer(m_key_timer, left, true, now);
    }
}
#endif

void WindowManager::translate(const driver::Event& event) {
    using driver::EventType;
    switch (event.type) {
    case EventType::pointer_move:
    case EventType::pointer_down:
    case EventType::pointer_up:
        translate_pointer(event);
        break;
    case EventType::key_down:
    case EventType::key_up:
    case EventType::text:
        offer_key(event);
        break;
    case EventType::close_request: {
        const HWND top = top_level_of_surface(event.surface);
        if (top != NULLHANDLE && is_enabled(top))
            post(top, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(0, FALSE));
        break;
    }
    case EventType::resized:
        take_host_size(top_level_of_surface(event.surface), event.width, event.height);
        break;
    case EventType::moved:
        if (const HWND top = top_level_of_surface(event.surface); const Window* w = find(top)) {
            // Where the window manager puts windows next (a dialog over its owner) follows.
            const driver::Rect now = m_driver->surface_rect(w->surface);
            const RECTL r = to_window_rect(driver::Rect{event.x, event.y, now.width, now.height},
                                           m_driver->screen().height);
            place(top, r.xLeft, r.yBottom, w->cx, w->cy, Origin::host);
        }
        break;
    case EventType::deactivated:
        // As when another program's window becomes the active one: the active window hears
        // of it (a frame ends menu mode); the focus stays for when the program comes back.
        if (const HWND active = top_level(m_focus); active != NULLHANDLE)
            send(active, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMLONG(active));
        m_program_active = false;
        note_activation();
        break;
    case EventType::activated:
        m_program_active = true;
        note_activation();
        break;
    case EventType::decorations: {
        const HWND top = top_level_of_surface(event.surface);
        if (!find(top))
            break;
        const bool sized = event.width > 0 && event.height > 0;
        if (sized)
            take_host_size(top, event.width, event.height);
        send(top, PMM_DECORATIONSCHANGED, MPFROMSHORT(sized), MPVOID);
        break;
    }
    case EventType::display_lost:
        lose_display(event.detail);
        break;
    case EventType::exposed:
        m_presenter.exposed(event.surface);
        break;
    case EventType::popup_dismissed: {
        // The pull-down's owner is the menu bar it belongs to.
        const Window* pulldown = find(top_level_of_surface(event.surface));
        if (pulldown)
            send(pulldown->owner, PMM_ENDMENUMODE, MPVOID, MPVOID);
        break;
    }
    case EventType::density:
        if (event.dpi > 0)
            set_density(event.dpi);
        break;
    case EventType::selection_text: {
        if (m_text_requesters.empty())
            break;
        const HWND requester = m_text_requesters.front();
        m_text_requesters.erase(m_text_requesters.begin());
        if (find(requester))
            send(requester, PMM_SELECTIONTEXT, MPFROMP(event.detail.c_str()), MPVOID);
        break;
    }
    case EventType::quit:
        post(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
        break;
    case EventType::woken:
        break; // what the source's callback queued is next in the loop
    }
}

void WindowManager::take_host_size(HWND top, int width, int height) {
    const Window* w = find(top);
    if (!w)
        return;
    // The host keeps the window's top-left corner where it was.
    const driver::Rect now = m_driver->surface_rect(w->surface);
    const RECTL r =
        to_window_rect(driver::Rect{now.x, now.y, width, height}, m_driver->screen().height);
    place(top, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, Origin::host);
}

void WindowManager::translate_pointer(const driver::Event& event) {
    const HWND top = top_level_of_surface(event.surface);
    if (top == NULLHANDLE)
        return;
    const driver::Rect from = m_driver->surface_rect(event.surface);
    const ScreenPoint at{from.x + event.x, from.y + event.y};
    const bool moved = at != m_pointer_at;
    m_pointer_at = at;
    HWND target = m_capture;
    int device_x = event.x, device_y = event.y;
    if (target != NULLHANDLE) {
        // Captured: the point is given relative to the capturing window, wherever it is.
        const Window* capture_top = find(top_level(target));
        if (!capture_top)
            return;
        const driver::Rect to = m_driver->surface_rect(capture_top->surface);
        device_x += from.x - to.x;
        device_y += from.y - to.y;
    } else {
        target = window_at(top, event.x, event.y);
        if (target == NULLHANDLE)
            return;
        if (!is_enabled(target)) {
            // As in PM, a press on a window that a modal one disables brings the window that
            // has the focus (the modal one) to the front again.
            const Window* focus_top = find(top_level(m_focus));
            if (event.type == driver::EventType::pointer_down && focus_top &&
                focus_top->surface != event.surface)
                m_driver->set_focus(focus_top->surface);
            return;
        }
    }
    // Hosts report the resting pointer again when a window appears under it (a pull-down, a
    // dialog). That is no movement: the capture (a menu that the keyboard steers, say) does
    // not hear of it, and other windows only when the pointer is new to them.
    if (event.type == driver::EventType::pointer_move && !moved &&
        (m_capture != NULLHANDLE || target == m_pointer_window))
        return;
    const POINTL p = window_point(target, device_x, device_y);
    if (event.type == driver::EventType::pointer_move && target != m_pointer_window) {
        // Each window the pointer comes to starts from the arrow; a frame's sizing border
        // shows its own pointer when its move arrives.
        m_pointer_window = target;
        m_driver->show_resize_pointer(event.surface, driver::edge_none);
    }
    const MPARAM point = MPFROM2SHORT(p.x, p.y);
    const MPARAM flags = MPFROM2SHORT(0, key_flags(event.mods));
    if (event.type == driver::EventType::pointer_move) {
        post(target, WM_MOUSEMOVE, point, flags);
        return;
    }
    if (event.type == driver::EventType::pointer_down && event.button == 2) {
        post(target, PMM_MIDDLEDOWN, point, flags);
        return;
    }
    if (event.button != 1)
        return;
    if (event.type == driver::EventType::pointer_up) {
        post(target, WM_BUTTON1UP, point, flags);
        return;
    }
    post(target, WM_BUTTON1DOWN, point, flags);
    const bool second = m_last_press && m_last_press->window == target &&
                        event.time_ms - m_last_press->time_ms <= double_click_ms &&
                        std::abs(at.x - m_last_press->at.x) <= double_click_distance &&
                        std::abs(at.y - m_last_press->at.y) <= double_click_distance;
    if (second) {
        // A third press begins a new double click rather than making another.
        m_last_press.reset();
        post(target, PMM_DOUBLECLICK, point, flags);
    } else {
        m_last_press = Press{target, at, event.time_ms};
    }
}

void WindowManager::translate_key(const driver::Event& event) {
    // Keys go to the focus window, whichever host window they arrived at: keys typed ahead
    // of a dialog reach it once it has the focus, as do keys the host gives the frame
    // beneath it.
    const HWND target = m_focus;
    if (target == NULLHANDLE || !is_enabled(target))
        return;
    USHORT flags = key_flags(event.mods);
    USHORT ch = 0, vk = 0;
    if (event.type == driver::EventType::text) {
        const int cp = codepage::from_unicode(event.ch);
        if (cp < 0)
            return;
        ch = static_cast<USHORT>(cp);
        flags = static_cast<USHORT>((flags & KC_SHIFT) | KC_CHAR);
    } else {
        const auto k = static_cast<unsigned>(event.key);
        vk = virtual_key(event.key);
        if (event.type == driver::EventType::key_up)
            flags |= KC_KEYUP;
        // A repeat acts as a press does; it only says that the key was down already.
        if (event.repeat)
            flags |= KC_PREVDOWN;
        if (vk != 0) {
            flags |= KC_VIRTUALKEY;
            // Space reaches programs as a character too; the text event carries that.
        } else if (k > 0x20 && k < 0x7F) {
            // A printable key: its character comes as a text event, except with Ctrl or Alt
            // held (mnemonics, accelerators) and on release.
            if (!(flags & (KC_CTRL | KC_ALT | KC_KEYUP)))
                return;
            flags |= KC_CHAR;
            ch = static_cast<USHORT>(k);
        } else {
            return;
        }
    }
    post(target, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(ch, vk));
}

} // namespace pm::win
