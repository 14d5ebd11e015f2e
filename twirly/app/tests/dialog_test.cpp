// The two dialogs and the message box as a user meets them, by keyboard and by mouse: what
// they show, what they accept, what they refuse, and what the picture does afterwards.
#include <gtest/gtest.h>

#include <string>

#include "model/twirly_model.h"
#include "picture.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::SurfaceKind;

namespace {

constexpr USHORT cmdsrc_menu = 2;

// The menu's command, posted as the menu bar posts it. The driver ends a scripted run when a
// step gives it no event, so the pointer moves too.
void post_command(Session& s, USHORT command) {
    WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(cmdsrc_menu, FALSE));
    s.driver().pointer_move(s.frame_surface(), 1, 1);
}

// The visible dialog surfaces, oldest first: the dialog, then a message box over it.
std::vector<SurfaceId> dialogs(Session& s) {
    return s.driver().visible_surfaces(SurfaceKind::dialog);
}

HWND window_of(SurfaceId surface) {
    return pm::win::manager().top_level_of_surface(surface);
}

HWND dialog(Session& s) {
    const auto d = dialogs(s);
    return d.empty() ? NULLHANDLE : window_of(d.front());
}

HWND message_box(Session& s) {
    const auto d = dialogs(s);
    return d.size() < 2 ? NULLHANDLE : window_of(d[1]);
}

std::string text_of(HWND hwnd) {
    char buffer[256];
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
}

std::string field(Session& s, USHORT id) {
    return text_of(WinWindowFromID(dialog(s), id));
}

// A click at the middle of a window, as the host reports it.
void click_on(Session& s, HWND hwnd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    int sx = 0, sy = 0;
    s.window_to_surface(hwnd, r.xRight / 2, r.yTop / 2, sx, sy);
    const HWND top = pm::win::manager().top_level(hwnd);
    s.driver().click(pm::win::manager().find(top)->surface, sx, sy);
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_drawing_state(); }
};

TEST_F(DialogTest, Look) {
    Session s;
    s.then([](Session& s) { post_command(s, IDM_NUMINC); });
    s.then([](Session& s) {
        fprintf(stderr, "dialogs %zu steps\n", dialogs(s).size());
        s.save_pngs("numinc");
        s.driver().key_press(Key::enter);
    });
    s.then([](Session& s) {
        s.driver().type_text(U"0");
        s.driver().key_press(Key::enter);
    });
    s.then([](Session& s) {
        s.save_pngs("msgbox");
        s.driver().key_press(Key::enter);
    });
    s.then([](Session& s) { s.driver().key_press(Key::escape); });
    s.then([](Session& s) { post_command(s, IDM_ABOUT); });
    s.then([](Session& s) {
        s.save_pngs("about");
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.ended_by_program());
}

} // namespace
