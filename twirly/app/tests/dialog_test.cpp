// The two dialogs and the message box as a user meets them, by keyboard and by mouse: what
// they show, what they accept, what they refuse, and what the picture does afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "message_sequence.h"
#include "model/twirly_model.h"
#include "picture.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::SurfaceKind;

namespace {

// Goes into the low word of WM_COMMAND's mp2, where a push button puts 1 instead; the high word is
// FALSE because no pointer was used.
constexpr USHORT cmdsrc_menu = 2;
// Compared letter for letter with the first child text of the message box, so a change of wording
// in the program has to be made here too.
constexpr const char* rejection = "Values must be greater than zero.";

// The menu's command, posted as the menu bar posts it. The driver ends a scripted run when a
// step gives it no event, so the pointer moves too.
void post_command(Session& s, USHORT command) {
    // The message is queued, not handled at once, so the dialog does not exist yet when this
    // returns. Tests look for it in the step after the one that posts.
    WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(cmdsrc_menu, FALSE));
    s.driver().pointer_move(s.frame_surface(), 1, 1);
}

pm::win::WindowManager& wm() {
    return pm::win::manager();
}

// The visible dialog surfaces, oldest first: the dialog, then a message box over it.
std::vector<SurfaceId> dialog_surfaces(Session& s) {
    return s.driver().visible_surfaces(SurfaceKind::dialog);
}

// The oldest dialog surface is the dialog itself even while a message box lies over it. NULLHANDLE
// means that none is open, which tests use to see whether it has closed.
HWND dialog(Session& s) {
    const auto d = dialog_surfaces(s);
    return d.empty() ? NULLHANDLE : wm().top_level_of_surface(d.front());
}

// A message box counts as one only when it is the second dialog surface. With the options dialog
// alone on the screen the result is NULLHANDLE, which is how its disappearance is noticed.
HWND message_box(Session& s) {
    const auto d = dialog_surfaces(s);
    return d.size() < 2 ? NULLHANDLE : wm().top_level_of_surface(d[1]);
}

// The buffer has room for 255 characters and the closing zero; a longer text comes back cut.
std::string text_of(HWND hwnd) {
    char buffer[256];
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
}

// Looks in the oldest dialog, so it can be used only while that dialog is open; a test has to copy
// the text within a step, before the key that closes it.
std::string field(Session& s, USHORT id) {
    return text_of(WinWindowFromID(dialog(s), id));
}

// Every text the window's children show, in order.
std::vector<std::string> child_texts(HWND hwnd) {
    // An unknown handle gives an empty list. The order is that of the manager's child list, so
    // callers may compare by index.
    std::vector<std::string> texts;
    if (const pm::win::Window* w = wm().find(hwnd))
        for (HWND child : w->children)
            texts.push_back(text_of(child));
    return texts;
}

// A control is drawn on the surface of its top-level window, so the search climbs there first. The
// handle must belong to an existing window, since the result of the lookup is used directly.
SurfaceId surface_of(HWND hwnd) {
    return wm().find(wm().top_level(hwnd))->surface;
}

// A click at a point of a window (window pixels), as the host reports it.
void click_at(Session& s, HWND hwnd, int x, int y) {
    int sx = 0, sy = 0;
    s.window_to_surface(hwnd, x, y, sx, sy);
    s.driver().click(surface_of(hwnd), sx, sy);
}

// A window's own rectangle starts at 0,0 in its lower left corner, so xRight and yTop are its
// width and height. A window of 60 by 24 is clicked at 30,12.
void click_on(Session& s, HWND hwnd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    click_at(s, hwnd, r.xRight / 2, r.yTop / 2);
}

// The drawing globals as reset_drawing_state leaves them. The first two are also the "50" and "20"
// that the options dialog shows when it opens, so these numbers and those texts must change
// together.
void expect_initial_state() {
    EXPECT_EQ(numBoxes, 50);
    EXPECT_EQ(incDivisor, 20);
    EXPECT_EQ(bgColorCmd, 23);
    EXPECT_EQ(fgColorCmd, 32);
}

// The drawing state is global and outlives a session, so each test starts by resetting it. SetUp
// runs once per test, which is why tests that loop over several sessions call reset_drawing_state
// again for each one.
class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_drawing_state(); }
};

// The values are copied into locals while the dialog is open and compared after run() has
// returned, when the dialog no longer exists.
TEST_F(DialogTest, OptionsDialogShowsTheValuesCentredOverTheFrameWithFocusInTheFirstField) {
    Session s;
    std::string number, divisor;
    HWND focus = NULLHANDLE, number_field = NULLHANDLE;
    pm::driver::Rect frame_rect{}, dialog_rect{};
    s.then([](Session& s) { post_command(s, IDM_NUMINC); });
    s.then([&](Session& s) {
        number = field(s, IDC_NUMBER);
        divisor = field(s, IDC_DIVISOR);
        focus = WinQueryFocus(HWND_DESKTOP);
        number_field = WinWindowFromID(dialog(s), IDC_NUMBER);
        frame_rect = s.driver().surface_rect(s.frame_surface());
        dialog_rect = s.driver().surface_rect(dialog_surfaces(s).front());
        s.save_pngs("open");
        // The dialog has to go before the next step, because a close request to the frame has no
        // effect while a dialog is open.
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(number, "50");
    EXPECT_EQ(divisor, "20");
    EXPECT_EQ(focus, number_field);
    // Halving odd sizes rounds down, so exact centring can still be one pixel off. A frame 640
    // wide at 0 has its centre at 320; a dialog 201 wide placed at 219 has its centre at 219 + 100
    // = 319.
    EXPECT_LE(
        std::abs((frame_rect.x + frame_rect.width / 2) - (dialog_rect.x + dialog_rect.width / 2)),
        1);
    EXPECT_LE(
        std::abs((frame_rect.y + frame_rect.height / 2) - (dialog_rect.y + dialog_rect.height / 2)),
        1);
}

TEST_F(DialogTest, NewValuesTypedAreStoredTogetherAndThePictureIsRedrawnWithThem) {
    Session s;
    // An empty string means that the picture matches, so the start value must be something else:
    // if the step that looks were never reached, the test would fail instead of passing. The -1
    // for the paints serves the same end.
    std::string differences = "not looked at";
    int paints_after = -1;
    bool closed = false;
    s.then([](Session& s) { post_command(s, IDM_NUMINC); });
    s.then([](Session& s) {
        // Drops what was recorded while the program started and the dialog opened, so that the
        // paint count below covers just the typing and the confirmation.
        s.clear_received();
        // The focus selects the whole field, so typing replaces it.
        s.driver().type_text(U"99");
        // Tab selects the divisor's whole text as well. Without that the "1" would meet a field
        // already full with "20" and be refused.
        s.driver().key_press(Key::tab);
        s.driver().type_text(U"1");
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        closed = dialog_surfaces(s).empty();
        paints_after = s.client_paints();
        differences = picture_differences(s);
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(closed);
    // 99 is the largest number that two characters can hold and 1 the smallest divisor that is
    // accepted, so both ends of the range are tried at once.
    EXPECT_EQ(numBoxes, 99);
    EXPECT_EQ(incDivisor, 1);
    // Two values changed but one paint followed: the picture is not redrawn for each value on its
    // own.
    EXPECT_EQ(paints_after, 1);
    EXPECT_EQ(differences, "");
}

TEST_F(DialogTest, TheMouseSelectsByDraggingAndConfirmsWithTheOkButton) {
    Session s;
    bool closed = false;
    std::vector<Received> record;
    s.then([](Session& s) { post_command(s, IDM_NUMINC); });
    s.then([](Session& s) {
        // A click places the caret after the "2" of "20"; Backspace takes the "2" and the
        // "4" goes in its place.
        const HWND divisor = WinWindowFromID(dialog(s), IDC_DIVISOR);
        RECTL r;
        WinQueryWindowRect(divisor, &r);
        int sx = 0, sy = 0;
        // Eleven pixels from the left edge must fall nearest to the gap between the two digits.
        // Another font or margin in the entry field would need another offset here.
        s.window_to_surface(divisor, 3 + 8, r.yTop / 2, sx, sy);
        s.driver().click(surface_of(divisor), sx, sy);
        // With the caret behind the "2", Backspace leaves "0" and the "4" typed before it makes
        // "40". Had the click left the text selected, Backspace would have emptied the field and
        // the result would be 4.
        s.driver().key_press(Key::backspace);
        s.driver().type_text(U"4");
        // A drag from the right end to the left end selects "50"; typing replaces it.
        const HWND number = WinWindowFromID(dialog(s), IDC_NUMBER);
        WinQueryWindowRect(number, &r);
        int x0 = 0, x1 = 0, y = 0;
        // Both ends are converted at the same height, so the second call writes the same y again
        // and the drag runs level.
        s.window_to_surface(number, r.xRight - 2, r.yTop / 2, x1, y);
        s.window_to_surface(number, 1, r.yTop / 2, x0, y);
        s.driver().pointer_move(surface_of(number), x1, y);
        s.driver().pointer_down(surface_of(number), x1, y);
        // A stop halfway makes the drag arrive as several moves with the button held, as from a
        // real mouse, rather than as one jump.
        s.driver().pointer_move(surface_of(number), (x0 + x1) / 2, y);
        s.driver().pointer_move(surface_of(number), x0, y);
        s.driver().pointer_up(surface_of(number), x0, y);
        // If the drag had selected nothing, the full field would refuse this "7" and the number
        // would stay 50, so the 7 expected below proves the selection.
        s.driver().type_text(U"7");
    });
    s.then([](Session& s) {
        // Pressed on Cancel but released elsewhere: no click.
        const HWND cancel = WinWindowFromID(dialog(s), DID_CANCEL);
        int sx = 0, sy = 0;
        s.window_to_surface(cancel, 5, 5, sx, sy);
        s.driver().pointer_move(surface_of(cancel), sx, sy);
        s.driver().pointer_down(surface_of(cancel), sx, sy);
        // The release has to be outside the button. If it counted as a click, the dialog would be
        // cancelled and the next step would find no OK button to press.
        s.driver().pointer_move(surface_of(cancel), sx, sy + 40);
        s.driver().pointer_up(surface_of(cancel), sx, sy + 40);
    });
    s.then([](Session& s) {
        s.clear_received();
        click_on(s, WinWindowFromID(dialog(s), DID_OK));
    });
    s.then([&](Session& s) {
        closed = dialog_surfaces(s).empty();
        // A copy taken before the close request, so the messages that end the program are not in
        // it.
        record = s.received();
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(numBoxes, 7);
    EXPECT_EQ(incDivisor, 40);
    // The button posts its command to the dialog on release; the client paints once after.
    std::vector<std::pair<USHORT, bool>> seen;
    // Pointer moves, paints and the like are left out, as their number is of no interest here;
    // what is checked is the order of press, release and command.
    for (const Received& r : record)
        if (r.msg == WM_COMMAND || r.msg == WM_BUTTON1DOWN || r.msg == WM_BUTTON1UP)
            seen.emplace_back(r.msg, r.posted);
    const std::vector<std::pair<USHORT, bool>> expected{
        {WM_BUTTON1DOWN, true}, {WM_BUTTON1UP, true}, {WM_COMMAND, true}};
    EXPECT_EQ(seen, expected);
    const auto command = std::find_if(record.begin(), record.end(),
                                      [](const Received& r) { return r.msg == WM_COMMAND; });
    // Stops the test here when no command was recorded, because the lines below read through the
    // iterator.
    ASSERT_NE(command, record.end());
    EXPECT_EQ(command->mp1, DID_OK);
    EXPECT_EQ(command->mp2, 1u); // from a push button, not by the pointer flag
}

// One refused pair of values. The two strings serve twice: they are typed, and afterwards the
// fields must still hold exactly them, so the user can correct the entry.
struct Rejected {
    const char* name;
    std::u32string number; // typed over the selected field; empty: the field is cleared
    std::u32string divisor;
    Key dismiss; // how the message box goes away; Key::none: a click on its OK button
};

TEST_F(DialogTest, ZeroOrEmptyBringsUpTheMessageBoxAndChangesNothing) {
    // The ways of dismissing the box are spread over the cases, so Enter, Space, Esc and the mouse
    // are all tried. "00" just fits the limit of two characters, and "a1" shows that a letter can
    // be typed and is refused only on OK.
    const Rejected cases[] = {
        {"zero number", U"0", U"5", Key::enter},  {"zero divisor", U"5", U"0", Key::space},
        {"both zero", U"00", U"0", Key::escape},  {"empty number", U"", U"5", Key::none},
        {"empty divisor", U"5", U"", Key::enter}, {"not a number", U"a1", U"5", Key::enter},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.name);
        reset_drawing_state();
        Session s;
        std::string caption;
        std::vector<std::string> texts;
        bool open_after = false, box_gone = false;
        std::string number_after, divisor_after;
        int paints = -1;
        // Relies on the field's text being selected when the focus enters it: Backspace then
        // clears it in one stroke, and typing replaces it.
        auto type_into = [](Session& s, const std::u32string& text) {
            if (text.empty())
                s.driver().key_press(Key::backspace);
            else
                s.driver().type_text(text);
        };
        s.then([](Session& s) { post_command(s, IDM_NUMINC); });
        s.then([&](Session& s) {
            s.clear_received();
            type_into(s, c.number);
            s.driver().key_press(Key::tab);
            type_into(s, c.divisor);
            s.driver().key_press(Key::enter);
        });
        s.then([&](Session& s) {
            const HWND box = message_box(s);
            caption = text_of(box);
            texts = child_texts(box);
            if (std::string(c.name) == "zero number")
                s.save_pngs("message");
            if (c.dismiss == Key::none)
                click_on(s, WinWindowFromID(box, DID_OK));
            else
                s.driver().key_press(c.dismiss);
        });
        s.then([&](Session& s) {
            // The key that dismisses the box must not go on to the dialog below. In the Esc case
            // that would cancel the dialog too, and open_after would be false.
            box_gone = message_box(s) == NULLHANDLE;
            open_after = dialog(s) != NULLHANDLE;
            number_after = field(s, IDC_NUMBER);
            divisor_after = field(s, IDC_DIVISOR);
            s.driver().key_press(Key::escape);
        });
        // Counted after the dialog has been cancelled as well, so the zero expected covers the
        // refused OK, the message box and the closing of both.
        s.then([&](Session& s) {
            paints = s.client_paints();
            s.driver().request_close(s.frame_surface());
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(caption, "TWIRLY");
        EXPECT_EQ(texts, (std::vector<std::string>{rejection, "OK"}));
        EXPECT_TRUE(box_gone);
        EXPECT_TRUE(open_after);
        // Converts character by character, which is right as long as the cases above keep to
        // ASCII.
        std::string typed_number(c.number.begin(), c.number.end());
        std::string typed_divisor(c.divisor.begin(), c.divisor.end());
        EXPECT_EQ(number_after, typed_number);
        EXPECT_EQ(divisor_after, typed_divisor);
        EXPECT_EQ(paints, 0);
        expect_initial_state();
    }
}

TEST_F(DialogTest, AThirdCharacterCannotBeTyped) {
    Session s;
    std::string number, divisor;
    s.then([](Session& s) { post_command(s, IDM_NUMINC); });
    s.then([](Session& s) {
        // The "1" replaces the selected "50", the "2" fills the field and the "3" is refused,
        // which leaves "12".
        s.driver().type_text(U"123");
        s.driver().key_press(Key::tab);
        // Over a selection of both characters the first one still goes in.
        s.driver().type_text(U"4");
        // Home puts the caret before the "4", so the "5" is inserted there and gives "54". The "6"
        // then finds the field full and is refused.
        s.driver().key_press(Key::home);
        s.driver().type_text(U"56");
    });
    s.then([&](Session& s) {
        number = field(s, IDC_NUMBER);
        divisor = field(s, IDC_DIVISOR);
        s.driver().key_press(Key::enter);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(number, "12");
    EXPECT_EQ(divisor, "54");
    EXPECT_EQ(numBoxes, 12);
    EXPECT_EQ(incDivisor, 54);
}

TEST_F(DialogTest, OkWithTheValuesUnchangedClosesAndRepaints) {
    Session s;
    bool closed = false;
    HWND client = NULLHANDLE, the_dialog = NULLHANDLE;
    std::vector<Received> record;
    s.then([&](Session& s) {
        // The handles are kept in locals because the messages are matched to window names after
        // the run, when the dialog can no longer be looked up.
        client = s.client();
        s.clear_received();
        post_command(s, IDM_NUMINC);
    });
    s.then([&](Session& s) {
        the_dialog = dialog(s);
        click_on(s, WinWindowFromID(dialog(s), DID_OK));
    });
    s.then([&](Session& s) {
        closed = dialog_surfaces(s).empty();
        record = s.received();
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(closed);
    expect_initial_state();
    // The command, the dialog's start and its OK, then one paint of the client, and none
    // while the dialog ran.
    const std::vector<MessageRow> expected{{"client", WM_COMMAND, posted | check_mp1, IDM_NUMINC},
                                           {"dialog", WM_INITDLG, sent},
                                           {"dialog", WM_COMMAND, posted | check_mp1, DID_OK},
                                           {"client", WM_PAINT, posted}};
    // The record holds bare handles; this gives them the names used in the table. Other windows,
    // such as the controls, get an empty name.
    const WindowNames names = [&](HWND hwnd) -> std::string {
        return hwnd == client ? "client" : hwnd == the_dialog ? "dialog" : "";
    };
    // Commands are kept for either window, paints for the client and WM_INITDLG for the dialog.
    // The dialog's own paints are thus ignored, while a paint of the client at the wrong moment is
    // still seen.
    const Selection keep = [](const std::string& window, USHORT msg) {
        return msg == WM_COMMAND || msg == (window == "client" ? WM_PAINT : WM_INITDLG);
    };
    EXPECT_TRUE(ok_sequence(record, expected, names, keep));
}

TEST_F(DialogTest, CancelAndEscChangeNothingRepaintNothingAndReopenWithTheOldValues) {
    enum class Way { esc, cancel_click, cancel_by_tab_and_space, cancel_by_tab_and_enter, close };
    for (const Way way : {Way::esc, Way::cancel_click, Way::cancel_by_tab_and_space,
                          Way::cancel_by_tab_and_enter, Way::close}) {
        SCOPED_TRACE(static_cast<int>(way));
        reset_drawing_state();
        Session s;
        bool closed = false;
        int paints = -1;
        std::string number, divisor;
        s.then([](Session& s) { post_command(s, IDM_NUMINC); });
        s.then([&](Session& s) {
            // Both fields are changed to acceptable values first, so a way out that wrongly
            // confirmed the dialog would store 7 and 8 and be noticed.
            s.driver().type_text(U"7");
            s.driver().key_press(Key::tab);
            s.driver().type_text(U"8");
            s.clear_received();
            switch (way) {
            case Way::esc:
                s.driver().key_press(Key::escape);
                break;
            case Way::cancel_click:
                click_on(s, WinWindowFromID(dialog(s), DID_CANCEL));
                break;
            case Way::cancel_by_tab_and_space:
                // The focus is in the divisor: the first Tab leads to OK and the second to Cancel,
                // which Space then presses.
                s.driver().key_press(Key::tab);
                s.driver().key_press(Key::tab);
                s.driver().key_press(Key::space);
                break;
            case Way::cancel_by_tab_and_enter:
                // Backwards from the divisor over the number field, wrapping round to the
                // last tab stop; Enter presses the push button that has the focus.
                s.driver().key_press(Key::tab, pm::driver::mod_shift);
                s.driver().key_press(Key::tab, pm::driver::mod_shift);
                s.driver().key_press(Key::enter);
                break;
            case Way::close: // a dialog's WM_CLOSE stands for DID_CANCEL
                WinPostMsg(dialog(s), WM_CLOSE, MPVOID, MPVOID);
                // As in post_command, a posted message is no event for the driver, so the move
                // keeps the session going.
                s.driver().pointer_move(s.frame_surface(), 2, 2);
                break;
            }
        });
        s.then([&](Session& s) {
            closed = dialog_surfaces(s).empty();
            paints = s.client_paints();
            // Reopening shows that the abandoned 7 and 8 are not kept anywhere: the fields must be
            // filled from the stored 50 and 20. The paints are read just before, so this second
            // dialog has no part in the count.
            post_command(s, IDM_NUMINC);
        });
        s.then([&](Session& s) {
            number = field(s, IDC_NUMBER);
            divisor = field(s, IDC_DIVISOR);
            s.driver().key_press(Key::escape);
        });
        s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(closed);
        EXPECT_EQ(paints, 0);
        EXPECT_EQ(number, "50");
        EXPECT_EQ(divisor, "20");
        expect_initial_state();
    }
}

TEST_F(DialogTest, AboutBoxClosesWithOkOrEscOnlyAndChangesNothing) {
    for (const bool by_esc : {false, true}) {
        SCOPED_TRACE(by_esc ? "Esc" : "OK");
        reset_drawing_state();
        Session s;
        bool open_after_other = false, closed = false;
        int paints = -1;
        std::vector<std::string> texts;
        s.then([](Session& s) { post_command(s, IDM_ABOUT); });
        s.then([&](Session& s) {
            texts = child_texts(dialog(s));
            if (by_esc)
                s.save_pngs("about");
            s.clear_received();
            // A command that is neither DID_OK (1) nor DID_CANCEL (2); the box has to stay open
            // after it.
            WinPostMsg(dialog(s), WM_COMMAND, MPFROMSHORT(3), MPFROM2SHORT(cmdsrc_menu, FALSE));
            s.driver().pointer_move(s.frame_surface(), 2, 2);
        });
        s.then([&](Session& s) {
            open_after_other = dialog(s) != NULLHANDLE;
            if (by_esc)
                s.driver().key_press(Key::escape);
            else
                click_on(s, WinWindowFromID(dialog(s), DID_OK));
        });
        s.then([&](Session& s) {
            closed = dialog_surfaces(s).empty();
            paints = s.client_paints();
            s.driver().request_close(s.frame_surface());
        });
        EXPECT_EQ(s.run(), 0);
        // Must come before the indexed checks below, which would otherwise read past the end of a
        // shorter list.
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0], "TWIRLY");
        EXPECT_EQ(texts[1], "Presentation Manager Demo");
        EXPECT_EQ(texts[4], "OK");
        EXPECT_TRUE(open_after_other);
        EXPECT_TRUE(closed);
        EXPECT_EQ(paints, 0);
        expect_initial_state();
    }
}

TEST_F(DialogTest, WhileADialogIsOpenTheFrameTakesNoInputButAResizeRepaintsTheClient) {
    Session s;
    std::string number;
    bool open = false;
    int frame_input = -1, paints = -1;
    std::string differences = "not looked at";
    s.then([](Session& s) { post_command(s, IDM_NUMINC); });
    s.then([](Session& s) {
        s.clear_received();
        // Four kinds of input aim at the frame in this step: a click, a character, a function key
        // and a close request. None may show up at the frame or the client in the count that
        // follows.
        s.driver().click(s.frame_surface(), 100, 100);
        // Keys the host hands to the frame's window go to the focus, which stays in the
        // dialog.
        pm::driver::Event key{};
        key.type = pm::driver::EventType::text;
        key.surface = s.frame_surface();
        key.ch = U'3';
        s.driver().push_event(key);
        key.type = pm::driver::EventType::key_down;
        key.key = Key::f10;
        s.driver().push_event(key);
        s.driver().request_close(s.frame_surface());
    });
    s.then([&](Session& s) {
        frame_input = 0;
        // Each matching message adds one. Sent and posted messages count alike, and the -1 set at
        // the start would remain if this step were never reached.
        for (const Received& r : s.received())
            frame_input += (r.hwnd == s.frame() || r.hwnd == s.client()) &&
                           (r.msg == WM_BUTTON1DOWN || r.msg == WM_CHAR || r.msg == WM_SYSCOMMAND ||
                            r.msg == WM_CLOSE);
        // The "3" was handed to the frame's surface, yet it replaces the selected "50" here
        // because characters follow the focus.
        number = field(s, IDC_NUMBER);
        open = dialog(s) != NULLHANDLE;
        // Cleared again so that the paint count belongs to the resize alone.
        s.clear_received();
        s.driver().host_resize(s.frame_surface(), 320, 240);
    });
    s.then([&](Session& s) {
        paints = s.client_paints();
        differences = picture_differences(s);
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(frame_input, 0);
    EXPECT_EQ(number, "3");
    EXPECT_TRUE(open);
    EXPECT_EQ(paints, 1);
    // The client is as wide as the frame's surface, so the 320 given to the host must arrive in
    // cxClient even though the dialog's own message loop is running.
    EXPECT_EQ(cxClient, 320);
    EXPECT_EQ(differences, "");
}

TEST_F(DialogTest, KeysTypedAheadOfTheDialogReachIt) {
    Session s;
    std::string number;
    s.then([](Session& s) {
        // All at once, before the dialog exists: the menu command, then the new number.
        s.driver().key_press(Key('o'), pm::driver::mod_alt);
        s.driver().key_press(Key('n'));
        s.driver().type_text(U"7");
    });
    s.then([&](Session& s) {
        // "7" and not "50" or a longer text: the field had the focus and its text selected before
        // the waiting key was delivered.
        number = field(s, IDC_NUMBER);
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(number, "7");
}

} // namespace

// Hosts with an on-screen keyboard bring it up over the field that has the focus: the driver
// hears of every field the focus enters, at its place, and of the focus leaving the fields,
// by Tab, by a click and when the dialog ends.
TEST_F(DialogTest, TheHostHearsWhichEntryFieldHasTheFocusAndWhere) {
    Session s;
    // One look at the driver's state: the surface and rectangle it was told, and beside them the
    // rectangle the window manager has for the control that should have the focus.
    struct Seen {
        SurfaceId surface;
        pm::driver::Rect rect;
        pm::driver::Rect field;
    };
    std::vector<Seen> seen;
    // An id of 0 stands for no entry field and leaves the expected rectangle empty. The driver's
    // record is read through a reference and changes with the focus, so its values are copied at
    // once.
    auto look = [&seen](Session& s, USHORT id) {
        const auto& told = s.driver().text_field();
        const HWND control = id ? WinWindowFromID(dialog(s), id) : NULLHANDLE;
        seen.push_back(
            {told.surface, told.rect, control ? wm().device_rect(control) : pm::driver::Rect{}});
    };
    SurfaceId dialog_surface = pm::driver::no_surface;
    s.then([](Session& s) { post_command(s, IDM_NUMINC); });
    s.then([&](Session& s) {
        dialog_surface = dialog_surfaces(s).front();
        look(s, IDC_NUMBER);
        // The key comes after the look, so each look shows the effect of the action in the step
        // before it.
        s.driver().key_press(Key::tab);
    });
    s.then([&](Session& s) {
        look(s, IDC_DIVISOR);
        s.driver().key_press(Key::tab);
    });
    s.then([&](Session& s) {
        look(s, 0); // on the OK button
        click_on(s, WinWindowFromID(dialog(s), IDC_NUMBER));
    });
    s.then([&](Session& s) {
        look(s, IDC_NUMBER);
        s.driver().key_press(Key::escape);
    });
    s.then([&](Session& s) {
        look(s, 0);
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    ASSERT_EQ(seen.size(), 5u);
    // Looks 0, 1 and 3 were taken with the focus in an entry field: number, divisor, and number
    // again after the click.
    for (std::size_t i : {0u, 1u, 3u}) {
        EXPECT_EQ(seen[i].surface, dialog_surface) << "look " << i;
        EXPECT_EQ(seen[i].rect.x, seen[i].field.x) << "look " << i;
        EXPECT_EQ(seen[i].rect.y, seen[i].field.y) << "look " << i;
        EXPECT_EQ(seen[i].rect.width, seen[i].field.width) << "look " << i;
        EXPECT_EQ(seen[i].rect.height, seen[i].field.height) << "look " << i;
        // Two empty rectangles would pass the comparisons above, for instance if the control had
        // not been found; a width above zero rules that out.
        EXPECT_GT(seen[i].rect.width, 0) << "look " << i;
    }
    // The two fields are at different heights, so the place told must have moved with the focus.
    EXPECT_NE(seen[0].rect.y, seen[1].rect.y);
    // Look 2 was taken on the OK button and look 4 after the dialog had ended; in both the driver
    // must have been told that no field has the focus.
    for (std::size_t i : {2u, 4u})
        EXPECT_EQ(seen[i].surface, pm::driver::no_surface) << "look " << i;
}
