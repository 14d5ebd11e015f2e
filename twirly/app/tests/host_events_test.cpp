// What the host does to the program's windows besides input: it moves the frame, gives the
// keyboard to another program, closes a dialog by its own window, loses the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/twirly_model.h"
#include "pmwin/failure.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::Rect;
using pm::driver::SurfaceKind;

namespace {

// Plays whole runs of the program against a scripted host and checks how its windows answer. A
// test queues steps on a Session with then(), and run() plays them in that order, so a step sees
// what the program made of the events pushed by the step before it. An action and the look at its
// result are therefore in separate steps, and a step with nothing else to do still moves the
// pointer. Steps write what they see to locals captured by reference, to be compared once run()
// has returned. The drawing settings and the failure text outlive a Session, so the fixture resets
// them.
constexpr USHORT cmdsrc_menu = 2;

// The message is only posted, so the window it opens can be looked at in the next step at the
// earliest. The pointer move gives the session an event to go on with.
void post_command(Session& s, USHORT command) {
    WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(cmdsrc_menu, FALSE));
    s.driver().pointer_move(s.frame_surface(), 1, 1);
}

// The tests take front() as the dialog opened first and back() as the one opened last, so they
// depend on this list keeping that order.
std::vector<SurfaceId> dialogs(Session& s) {
    return s.driver().visible_surfaces(SurfaceKind::dialog);
}

Rect rect_of(Session& s, SurfaceId id) {
    return s.driver().surface_rect(id);
}

// Centres agree to a pixel: an odd difference of widths cannot be split evenly.
void expect_centred_over(const Rect& inner, const Rect& outer, const std::string& what) {
    // Both halves are cut to whole pixels. A width of 301 centred in 640 needs x = 169.5; placed
    // at 169 its centre comes to 169 + 150 = 319 against 320, which the tolerance of 1 accepts.
    EXPECT_NEAR(inner.x + inner.width / 2, outer.x + outer.width / 2, 1) << what;
    EXPECT_NEAR(inner.y + inner.height / 2, outer.y + outer.height / 2, 1) << what;
}

std::vector<std::uint32_t> pixels_of(Session& s, SurfaceId id) {
    return s.driver().surface(id).framebuffer.pixels;
}

class HostEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_drawing_state();
        pm::win::clear_failure();
    }
    // Tests that lose the display leave a failure text behind. Clearing it here keeps it from
    // later tests in the same process, even when a test was left early.
    void TearDown() override { pm::win::clear_failure(); }
};

TEST_F(HostEventsTest, DialogsAndTheMessageBoxAreCentredOnWhereTheFrameIsNow) {
    // Places a user drags the frame to: the top-left corner, right and low, the bottom edge.
    struct Place {
        int x, y;
    };
    for (const Place place : {Place{0, 0}, Place{1100, 500}, Place{300, 1080 - 560}}) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        Session s;
        Rect frame{}, options{}, message_box{}, about{};
        // The move has a step of its own, ahead of the command, so the frame already stands at its
        // new place when the dialog is created.
        s.then([&](Session& s) { s.driver().host_move(s.frame_surface(), place.x, place.y); });
        s.then([](Session& s) { post_command(s, IDM_NUMINC); });
        s.then([&](Session& s) {
            frame = rect_of(s, s.frame_surface());
            options = rect_of(s, dialogs(s).front());
            // An empty field brings up the message box over the dialog.
            s.driver().key_press(Key::backspace);
            s.driver().key_press(Key::backspace);
            s.driver().key_press(Key::enter);
        });
        s.then([&](Session& s) {
            // A failed ASSERT leaves just this lambda. No key is then pushed, and the session ends
            // instead of reading a message box that isn't there.
            ASSERT_EQ(dialogs(s).size(), 2u);
            message_box = rect_of(s, dialogs(s).back());
            s.driver().key_press(Key::enter);
        });
        // Enter has closed the message box alone; the options dialog under it needs this Esc
        // before the about box can be opened and found by front().
        s.then([](Session& s) { s.driver().key_press(Key::escape); });
        s.then([](Session& s) { post_command(s, IDM_ABOUT); });
        s.then([&](Session& s) {
            about = rect_of(s, dialogs(s).front());
            s.driver().key_press(Key::escape);
        });
        s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
        EXPECT_EQ(s.run(), 0);
        // Shows that the move took effect; without it the centring checks below could pass for a
        // frame that had stayed where it started.
        EXPECT_EQ(frame.x, place.x);
        EXPECT_EQ(frame.y, place.y);
        expect_centred_over(options, frame, "options dialog");
        expect_centred_over(about, frame, "about box");
        expect_centred_over(message_box, options, "message box over the dialog");
    }
}

TEST_F(HostEventsTest, TurningToAnotherProgramClosesTheMenuAndLeavesTheFocusWithTheClient) {
    // Ways into menu mode: a pull-down by mnemonic, one by the pointer, the bar alone by F10.
    struct Opening {
        const char* name;
        bool pulldown_opens;
        void (*open)(Session&);
    };
    const Opening openings[] = {
        {"Alt+B", true, [](Session& s) { s.driver().key_press(Key('b'), pm::driver::mod_alt); }},
        {"click", true,
         [](Session& s) {
             RECTL r{};
             // The second short is 0 for the bar title itself; title 2 is Foreground. The answer
             // is in the menu window's coordinates and has to be turned into frame surface pixels
             // for the click.
             WinSendMsg(s.menu(), PMM_QUERYITEMRECT, MPFROM2SHORT(2, 0), MPFROMP(&r));
             int x = 0, y = 0;
             s.window_to_surface(s.menu(), (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2, x,
                                 y);
             s.driver().click(s.frame_surface(), x, y);
         }},
        {"F10", false, [](Session& s) { s.driver().key_press(Key::f10); }},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        Session s;
        std::vector<std::uint32_t> before, opened, after;
        // The second count starts at 1, a value the check refuses, so it can't pass if the step
        // that sets it never ran.
        std::size_t pulldowns_open = 0, pulldowns_after = 1;
        HWND focus_after = NULLHANDLE, client = NULLHANDLE;
        s.then([&](Session& s) {
            before = pixels_of(s, s.frame_surface());
            opening.open(s);
        });
        s.then([&](Session& s) {
            pulldowns_open = s.driver().visible_surfaces(SurfaceKind::popup).size();
            opened = pixels_of(s, s.frame_surface());
            s.driver().deactivate();
        });
        s.then([&](Session& s) {
            pulldowns_after = s.driver().visible_surfaces(SurfaceKind::popup).size();
            after = pixels_of(s, s.frame_surface());
            focus_after = WinQueryFocus(HWND_DESKTOP);
            client = s.client();
            // Back in the program, the keyboard works as before: a colour by mnemonic.
            s.driver().key_press(Key('f'), pm::driver::mod_alt);
            // Red is the item at index 2 counting from 0, hence the IDM_FOREGROUND + 2 expected
            // below.
            s.driver().key_press(Key('r')); // Red
        });
        s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(pulldowns_open, opening.pulldown_opens ? 1u : 0u);
        EXPECT_NE(opened, before) << "menu mode shows nothing";
        EXPECT_EQ(pulldowns_after, 0u);
        EXPECT_TRUE(after == before) << "the bar still shows a highlighted title";
        EXPECT_EQ(focus_after, client);
        EXPECT_EQ(fgColorCmd, IDM_FOREGROUND + 2) << "the keyboard no longer reaches the menu";
    }
}

TEST_F(HostEventsTest, AClosedDialogWindowActsAsEsc) {
    struct Case {
        const char* name;
        USHORT command;
        bool with_message_box;
    };
    for (const Case c :
         {Case{"options dialog", IDM_NUMINC, false}, Case{"about box", IDM_ABOUT, false},
          Case{"message box", IDM_NUMINC, true}}) {
        SCOPED_TRACE(c.name);
        Session s;
        std::size_t open_before = 0, open_after = 0;
        s.then([&](Session& s) { post_command(s, c.command); });
        s.then([&](Session& s) {
            if (c.with_message_box) {
                // Entering 0 is answered by a message box, so two dialogs are open in the next
                // step.
                s.driver().key_press(Key('0'));
                s.driver().key_press(Key::enter);
            } else {
                s.driver().pointer_move(s.frame_surface(), 2, 2);
            }
        });
        s.then([&](Session& s) {
            open_before = dialogs(s).size();
            s.clear_received();
            // With a message box open the last surface is the box, so the close request goes to it
            // and not to the dialog below.
            s.driver().request_close(dialogs(s).back());
        });
        s.then([&](Session& s) {
            open_after = dialogs(s).size();
            // The dialog under a message box is still there, and Esc closes it.
            if (open_after > 0)
                s.driver().key_press(Key::escape);
            else
                s.driver().pointer_move(s.frame_surface(), 2, 2);
        });
        s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(open_before, c.with_message_box ? 2u : 1u);
        // One request closes one window: 2 becomes 1 with the message box, 1 becomes 0 otherwise.
        EXPECT_EQ(open_after, open_before - 1);
        // Both settings still have their values from before the dialog, so closing its window
        // accepted nothing, just as Esc.
        EXPECT_EQ(numBoxes, 50);
        EXPECT_EQ(incDivisor, 20);
    }
}

TEST_F(HostEventsTest, ALostDisplayEndsTheProgramAtOnceWhateverIsOpen) {
    struct Case {
        const char* name;
        std::vector<Session::Step> before_loss;
    };
    const Case cases[] = {
        {"the frame alone", {}},
        {"a pull-down", {[](Session& s) { s.driver().key_press(Key('o'), pm::driver::mod_alt); }}},
        {"the options dialog", {[](Session& s) { post_command(s, IDM_NUMINC); }}},
        {"the message box over it",
         {[](Session& s) { post_command(s, IDM_NUMINC); },
          [](Session& s) {
              s.driver().key_press(Key('0'));
              s.driver().key_press(Key::enter);
          }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        for (const Session::Step& step : c.before_loss)
            s.then(step);
        s.then([](Session& s) {
            s.driver().lose_display("the X server went away");
            // Nothing the user does after it can reach the program.
            s.driver().key_press(Key::escape);
        });
        // Queued so that it stays unplayed: it is the 1 that steps_left() has to report, and it
        // fails the test if it runs.
        s.then([](Session&) { ADD_FAILURE() << "the program went on after the display was lost"; });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(s.steps_left(), 1u);
        EXPECT_EQ(pm::win::failure(), "lost the display: the X server went away");
        EXPECT_FALSE(pm::win::connected());
        // SetUp and TearDown run once for the whole test, not for each case, so the text is
        // cleared here before the next one.
        pm::win::clear_failure();
    }
}

// A display lost in the drivers' own start-up, once open, leaves them lost with display_lost
// as their first event: the program's start-up goes on against it, reaches its message loop
// and ends there with the one line.
TEST_F(HostEventsTest, ADisplayLostBeforeTheFirstWindowEndsTheProgramInItsMessageLoop) {
    Session s;
    s.driver().lose_display("the connection broke");
    s.then([](Session&) { ADD_FAILURE() << "the program went on after the display was lost"; });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.steps_left(), 1u);
    EXPECT_EQ(pm::win::failure(), "lost the display: the connection broke");
    EXPECT_FALSE(pm::win::connected());
    // WM_CREATE among the recorded messages is the proof that start-up still created windows after
    // the loss.
    const auto created = std::count_if(s.received().begin(), s.received().end(),
                                       [](const Received& r) { return r.msg == WM_CREATE; });
    EXPECT_GT(created, 0) << "the program's windows were made before its message loop";
    pm::win::clear_failure();
}

} // namespace
