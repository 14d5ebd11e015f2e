// Messages: sending, posting, dispatching, and the next message for the program, with the
// paint messages made when nothing else is waiting.
#include "pmwin/failure.h"
#include "pmwin/rects.h"
#include "pmwin/window_manager.h"

namespace pm::win {

MRESULT WindowManager::send(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    const Window* w = find(hwnd);
    if (!w || !w->proc)
        return nullptr;
    PFNWP proc = w->proc;
    if (m_message_hook)
        m_message_hook(hwnd, msg, mp1, mp2, false);
    return proc(hwnd, msg, mp1, mp2);
}

MRESULT WindowManager::dispatch(const QMSG& qmsg) {
    const Window* w = find(qmsg.hwnd);
    if (!w || !w->proc)
        return nullptr;
    PFNWP proc = w->proc;
    if (m_message_hook)
        m_message_hook(qmsg.hwnd, qmsg.msg, qmsg.mp1, qmsg.mp2, true);
    return proc(qmsg.hwnd, qmsg.msg, qmsg.mp1, qmsg.mp2);
}

bool WindowManager::post(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (hwnd != NULLHANDLE && !find(hwnd))
        return false;
    QMSG q{};
    q.hwnd = hwnd;
    q.msg = msg;
    q.mp1 = mp1;
    q.mp2 = mp2;
    m_queue.push_back(q);
    return true;
}

bool WindowManager::get_message(QMSG& qmsg) {
    for (;;) {
        if (m_display_lost) {
            // Every loop ends, a dialog's too, and nothing more is painted or dispatched.
            qmsg = QMSG{};
            qmsg.msg = WM_QUIT;
            return false;
        }
        if (!m_reader_requests.empty())
            do_reader_requests();
        if (!m_queue.empty()) {
            qmsg = m_queue.front();
            m_queue.pop_front();
            return qmsg.msg != WM_QUIT;
        }
        driver::Event event;
        // Input one event at a time: each is translated only after the messages of the one
        // before have been handled, so a focus change by one key steers the next.
        if (release_offered_key() || release_held_key())
            continue;
        if (m_driver->next_event(event, false)) {
            translate(event);
            continue;
        }
        if (next_paint(qmsg))
            return true;
        m_presenter.present_changes();
        if (!m_accessibility_sought)
            seek_accessibility();
        if (m_accessibility && m_accessibility->listening())
            update_accessibility();
        if (m_driver->next_event(event, true))
            translate(event);
        else
            post(NULLHANDLE, WM_QUIT, MPVOID, MPVOID); // the display is gone
    }
}

void WindowManager::lose_display(const std::string& detail) {
    m_display_lost = true;
    note_failure("lost the display: " + (detail.empty() ? std::string("no reason given") : detail));
}

bool WindowManager::run_modal_loop(const std::function<bool()>& done) {
    QMSG qmsg;
    while (!done()) {
        if (!get_message(qmsg)) {
            post(qmsg.hwnd, WM_QUIT, qmsg.mp1, qmsg.mp2);
            return false;
        }
        dispatch(qmsg);
    }
    return true;
}

bool WindowManager::next_paint(QMSG& qmsg) {
    // Parents before children, so a child paints over its parent.
    std::function<HWND(HWND)> first_invalid = [&](HWND hwnd) -> HWND {
        const Window* w = find(hwnd);
        if (!w || !(w->style & WS_VISIBLE))
            return NULLHANDLE;
        if (!rect_empty(w->invalid))
            return hwnd;
        for (HWND child : w->children)
            if (HWND found = first_invalid(child))
                return found;
        return NULLHANDLE;
    };
    for (HWND top : m_top_levels) {
        if (HWND hwnd = first_invalid(top)) {
            qmsg = QMSG{};
            qmsg.hwnd = hwnd;
            qmsg.msg = WM_PAINT;
            return true;
        }
    }
    return false;
}

} // namespace pm::win
