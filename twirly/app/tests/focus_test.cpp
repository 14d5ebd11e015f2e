// The focus and the pointer capture as a pull-down and a dialog open and close: who is told,
// in what order, and who holds the capture in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_sequence.h"
#include "model/twirly_model.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;

namespace {

constexpr unsigned both = check_mp1 | check_mp2;

// The windows a sequence speaks of, named as the rows name them.
struct Names {
    std::vector<std::pair<HWND, std::string>> windows;

    void add(HWND hwnd, std::string name) { windows.emplace_back(hwnd, std::move(name)); }
    std::string operator()(HWND hwnd) const {
        for (const auto& [window, name] : windows)
            if (window == hwnd)
                return name;
        return "";
    }
    std::string capture() const {
        const HWND c = pm::win::manager().capture();
        return c == NULLHANDLE ? "none" : (*this)(c);
    }
};

const Selection focus_and_enabling = [](const std::string&, USHORT msg) {
    return msg == WM_SETFOCUS || msg == WM_ENABLE;
};

std::uintptr_t handle(HWND hwnd) {
    return static_cast<std::uintptr_t>(hwnd);
}

// The focus moves from the client to the menu bar, which holds the capture while it is open,
// and back when it closes, by keyboard or by pointer.
TEST(FocusSequence, APullDownTakesTheFocusAndTheCaptureAndGivesThemBack) {
    for (const bool by_keyboard : {true, false}) {
        SCOPED_TRACE(by_keyboard ? "Alt+B, then Esc twice" : "a click on the bar, one beside");
        reset_drawing_state();
        Session s;
        Names names;
        HWND client = NULLHANDLE, menu = NULLHANDLE;
        std::vector<std::string> captures;
        std::vector<Received> record;
        s.then([&](Session& s) {
            client = s.client();
            menu = s.menu();
            names.add(client, "client");
            names.add(menu, "menu");
            names.add(s.frame(), "frame");
            s.clear_received();
            if (by_keyboard) {
                s.driver().key_press(Key('b'), pm::driver::mod_alt);
                return;
            }
            RECTL item{};
            WinSendMsg(menu, PMM_QUERYITEMRECT, MPFROM2SHORT(1, 0), MPFROMP(&item));
            int x = 0, y = 0;
            s.window_to_surface(menu, (item.xLeft + item.xRight) / 2,
                                (item.yBottom + item.yTop) / 2, x, y);
            s.driver().click(s.frame_surface(), x, y);
        });
        s.then([&](Session& s) {
            captures.push_back(names.capture());
            if (by_keyboard) {
                s.driver().key_press(Key::escape);
                s.driver().key_press(Key::escape);
                return;
            }
            int x = 0, y = 0;
            s.window_to_surface(client, s.client_width() - 5, 5, x, y);
            s.driver().click(s.frame_surface(), x, y);
        });
        s.then([&](Session& s) {
            captures.push_back(names.capture());
            record = s.received();
            s.driver().request_close(s.frame_surface());
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(captures, (std::vector<std::string>{"menu", "none"}));
        EXPECT_TRUE(ok_sequence(record,
                                {
                                    {"client", WM_SETFOCUS, sent | both, handle(menu), FALSE},
                                    {"menu", WM_SETFOCUS, sent | both, handle(client), TRUE},
                                    {"menu", WM_SETFOCUS, sent | both, handle(client), FALSE},
                                    {"client", WM_SETFOCUS, sent | both, handle(menu), TRUE},
                                },
                                names, focus_and_enabling));
    }
}

// A modal dialog disables its owner, takes the focus into its first field, and on closing
// enables the owner again before the focus goes back; the capture is nobody's throughout.
TEST(FocusSequence, ADialogDisablesItsOwnerAndTakesTheFocusUntilItCloses) {
    reset_drawing_state();
    Session s;
    Names names;
    HWND client = NULLHANDLE, number = NULLHANDLE;
    std::vector<std::string> captures;
    std::vector<Received> record;
    s.then([&](Session& s) {
        client = s.client();
        names.add(client, "client");
        names.add(s.menu(), "menu");
        names.add(s.frame(), "frame");
        s.clear_received();
        // As the menu bar posts it; the pointer's move gives the step an event.
        WinPostMsg(client, WM_COMMAND, MPFROMSHORT(IDM_NUMINC), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        s.driver().pointer_move(s.frame_surface(), 1, 1);
    });
    s.then([&](Session& s) {
        const auto dialogs = s.driver().visible_surfaces(pm::driver::SurfaceKind::dialog);
        ASSERT_EQ(dialogs.size(), 1u);
        const HWND dialog = pm::win::manager().top_level_of_surface(dialogs.front());
        number = WinWindowFromID(dialog, IDC_NUMBER);
        names.add(dialog, "dialog");
        names.add(number, "number");
        names.add(WinWindowFromID(dialog, IDC_DIVISOR), "divisor");
        captures.push_back(names.capture());
        s.driver().key_press(Key::escape);
    });
    s.then([&](Session& s) {
        captures.push_back(names.capture());
        record = s.received();
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(captures, (std::vector<std::string>{"none", "none"}));
    EXPECT_TRUE(ok_sequence(record,
                            {
                                {"frame", WM_ENABLE, sent | check_mp1, FALSE},
                                {"client", WM_SETFOCUS, sent | both, handle(number), FALSE},
                                {"number", WM_SETFOCUS, sent | both, handle(client), TRUE},
                                {"frame", WM_ENABLE, sent | check_mp1, TRUE},
                                {"number", WM_SETFOCUS, sent | both, handle(client), FALSE},
                                {"client", WM_SETFOCUS, sent | both, handle(number), TRUE},
                            },
                            names, focus_and_enabling));
}

// As in PM, a press on the owner that a modal dialog disables brings the dialog forward: the
// host is asked to give it the keyboard again (a window manager had given it to the owner
// with the click), and the press reaches no window.
TEST(FocusSequence, APressOnTheDisabledOwnerBringsTheModalDialogForward) {
    reset_drawing_state();
    Session s;
    pm::driver::SurfaceId dialog_surface = pm::driver::no_surface;
    std::vector<pm::driver::SurfaceId> host_focus;
    s.then([&](Session& s) {
        WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(IDM_NUMINC),
                   MPFROM2SHORT(CMDSRC_MENU, FALSE));
        s.driver().pointer_move(s.frame_surface(), 1, 1);
    });
    s.then([&](Session& s) {
        const auto dialogs = s.driver().visible_surfaces(pm::driver::SurfaceKind::dialog);
        ASSERT_EQ(dialogs.size(), 1u);
        dialog_surface = dialogs.front();
        host_focus.push_back(s.driver().focus());
        s.driver().set_focus(s.frame_surface());
        s.clear_received();
        s.driver().click(s.frame_surface(), 200, 200);
    });
    s.then([&](Session& s) {
        host_focus.push_back(s.driver().focus());
        for (const Received& r : s.received())
            EXPECT_FALSE(r.msg == WM_BUTTON1DOWN || r.msg == WM_BUTTON1UP)
                << "a press reached a disabled window";
        s.driver().key_press(Key::escape);
    });
    s.then([&](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(host_focus, (std::vector<pm::driver::SurfaceId>{dialog_surface, dialog_surface}));
}

} // namespace
