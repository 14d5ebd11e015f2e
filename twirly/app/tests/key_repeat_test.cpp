// A key the host repeats (held down, or, on X11, pressed again within the same millisecond)
// does what as many presses do: it moves in a menu and in a dialog and types again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/twirly_model.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;

namespace {

// Plays one short script three ways, with a key held, pressed anew as often, and pressed once, and
// compares where each leaves the program. The comparison covers four model values and the frame's
// pixels through the defaulted equality, so a member added here takes part at once. Each play
// resets the global drawing state and starts its own session, which keeps the runs independent.
// Held and pressed must agree, while a single press must end differently, or the repeats would not
// have counted.
struct Outcome {
    SHORT boxes, divisor, background, foreground;
    std::vector<std::uint32_t> frame;
    bool operator==(const Outcome&) const = default;
};

// Plays `before`, then the key `times` times, held or pressed anew, then `after`.
Outcome play(const std::function<void(Session&)>& before, Key key, int times, bool held,
             const std::function<void(Session&)>& after) {
    reset_drawing_state();
    Session s;
    Outcome out{};
    s.then([&](Session& s) { before(s); });
    s.then([&](Session& s) {
        if (held) {
            // The initial press counts as one, so only the rest are repeats: 3 times means one
            // press and 2 repeats.
            s.driver().key_hold(key, times - 1);
        } else {
            for (int i = 0; i < times; ++i)
                s.driver().key_press(key);
        }
    });
    s.then([&](Session& s) { after(s); });
    s.then([&](Session& s) {
        // The pixels are copied before the close is requested, while the frame is still there. The
        // model's values are globals and can wait until run() has returned.
        out.frame = s.driver().surface(s.frame_surface()).framebuffer.pixels;
        s.driver().request_close(s.frame_surface());
    });
    s.run();
    out.boxes = numBoxes;
    out.divisor = incDivisor;
    out.background = bgColorCmd;
    out.foreground = fgColorCmd;
    return out;
}

TEST(KeyRepeatTest, AHeldKeyDoesWhatAsManyPressesDo) {
    const auto enter = [](Session& s) { s.driver().key_press(Key::enter); };
    struct Case {
        const char* name;
        std::function<void(Session&)> before;
        Key key;
        int times;
        std::function<void(Session&)> after;
    };
    const Case cases[] = {
        {"Down in a pull-down",
         [](Session& s) { s.driver().key_press(Key('b'), pm::driver::mod_alt); }, Key::down, 3,
         enter},
        {"Right along the bar, then Down into a pull-down",
         [](Session& s) { s.driver().key_press(Key::f10); }, Key::right, 2,
         [](Session& s) {
             // Moving along the bar alone changes no stored value. Going down and choosing with
             // Enter turns the title reached into a command the outcome can show.
             s.driver().key_press(Key::down);
             s.driver().key_press(Key::down);
             s.driver().key_press(Key::enter);
         }},
        {"a digit in the dialog's field",
         [](Session& s) {
             WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(IDM_NUMINC), MPFROM2SHORT(2, FALSE));
             s.driver().pointer_move(s.frame_surface(), 1, 1);
         },
         Key('7'), 2, enter},
        {"Tab between the dialog's fields",
         [](Session& s) {
             WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(IDM_NUMINC), MPFROM2SHORT(2, FALSE));
             s.driver().pointer_move(s.frame_surface(), 1, 1);
         },
         Key::tab, 2,
         [](Session& s) {
             // The digit goes wherever the tabs left the focus, so a different number of moves
             // shows in the outcome.
             s.driver().key_press(Key('3'));
             s.driver().key_press(Key::enter);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome pressed = play(c.before, c.key, c.times, false, c.after);
        const Outcome held = play(c.before, c.key, c.times, true, c.after);
        const Outcome once = play(c.before, c.key, 1, false, c.after);
        // If the printed values agree and this still fails, the difference lies in the frame's
        // pixels, which the message leaves out.
        EXPECT_TRUE(held == pressed)
            << "held: boxes " << held.boxes << ", divisor " << held.divisor << ", background "
            << held.background << ", foreground " << held.foreground << "; pressed: boxes "
            << pressed.boxes << ", divisor " << pressed.divisor << ", background "
            << pressed.background << ", foreground " << pressed.foreground;
        // Otherwise the case would show nothing.
        EXPECT_FALSE(once == pressed) << "pressing once ends the same";
    }
}

} // namespace
