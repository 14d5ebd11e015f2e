// What reaches the screen: each of a user's actions gives one complete picture per surface it
// changes, presented once the program is idle; no surface is shown before it is painted, and
// no present shows a part that was never painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/twirly_model.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::SurfaceKind;

namespace {

// Presents per surface, by the part the surface plays. The dialog is the older of two dialog
// surfaces, the message box the newer.
struct Presents {
    int frame = 0, pulldown = 0, dialog = 0, message_box = 0;
    // EXPECT_EQ compares all four counts at once through this, and the output operator below names
    // them when they differ.
    bool operator==(const Presents&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Presents& p) {
    return out << "{frame " << p.frame << ", pull-down " << p.pulldown << ", dialog " << p.dialog
               << ", message box " << p.message_box << "}";
}

// Returns a reference into p, so the caller can increment the right count directly.
int& count_for(Presents& p, const HeadlessDriver& driver, SurfaceId id) {
    switch (driver.surface(id).spec.kind) {
    case SurfaceKind::frame:
        return p.frame;
    case SurfaceKind::popup:
        return p.pulldown;
    case SurfaceKind::dialog:
        break;
    }
    // Surface ids tell the two dialogs apart: with dialog surfaces 3 and 5 present, 5 finds the
    // older 3 and counts as the message box, while 3 finds none below it and counts as the dialog.
    for (SurfaceId other : driver.surfaces())
        if (other < id && driver.surface(other).spec.kind == SurfaceKind::dialog)
            return p.message_box;
    return p.dialog;
}

bool holds_unpainted(const pm::driver::Framebuffer& picture) {
    return std::find(picture.pixels.begin(), picture.pixels.end(), HeadlessDriver::unpainted) !=
           picture.pixels.end();
}

using Step = std::function<void(Session&)>;

// One row of the table: play runs the before steps, then act, and the test compares the counts
// taken from act onwards with the expected ones. Counts left out of expected are zero, so a
// present of another surface fails the row.
struct Action {
    const char* name;
    std::vector<Step> before; // what leads up to the action, not counted
    Step act;                 // none: the program's start
    Presents expected;
    // Only the start-up row leaves this at -1. A 0 is a real expectation: the action must not make
    // the client paint.
    int client_paints = -1; // when not -1, how often the client paints for the action
};

// Sends the keys one after another within a single step, all with the same modifiers. Where the
// program has to go idle between two keys, they belong in separate steps.
void keys(Session& s, std::initializer_list<Key> keys, std::uint8_t mods = pm::driver::mod_none) {
    for (Key key : keys)
        s.driver().key_press(key, mods);
}

const Action actions[] = {
    {"start-up", {}, nullptr, {.frame = 1}},
    {"a host resize",
     {},
     [](Session& s) { s.driver().host_resize(s.frame_surface(), 500, 400); },
     {.frame = 1},
     1},
    {"an expose",
     {},
     [](Session& s) { s.driver().host_expose(s.frame_surface()); },
     {.frame = 1},
     0},
    {"opening a pull-down",
     {},
     [](Session& s) { keys(s, {Key('b')}, pm::driver::mod_alt); },
     {.frame = 1, .pulldown = 1},
     0},
    {"a colour command",
     {[](Session& s) { keys(s, {Key('b')}, pm::driver::mod_alt); }},
     [](Session& s) { keys(s, {Key('l')}); },
     {.frame = 1},
     1},
    {"the options dialog",
     {[](Session& s) { keys(s, {Key('o')}, pm::driver::mod_alt); }},
     [](Session& s) { keys(s, {Key('n')}); },
     {.frame = 1, .dialog = 1},
     0},
    {"the message box",
     {[](Session& s) { keys(s, {Key('o')}, pm::driver::mod_alt); },
      [](Session& s) {
          // Both keys go in one step: the first opens the dialog and the 0 goes to the dialog, so
          // that Enter brings up the message box in the next step.
          keys(s, {Key('n'), Key('0')});
      }},
     [](Session& s) { keys(s, {Key::enter}); },
     {.dialog = 1, .message_box = 1},
     0},
    {"closing the message box",
     {[](Session& s) { keys(s, {Key('o')}, pm::driver::mod_alt); },
      [](Session& s) {
          keys(s, {Key('n'), Key('0')});
      },
      [](Session& s) { keys(s, {Key::enter}); }},
     [](Session& s) { keys(s, {Key::enter}); },
     {.dialog = 1},
     0},
    {"closing the dialog",
     {[](Session& s) { keys(s, {Key('o')}, pm::driver::mod_alt); },
      [](Session& s) { keys(s, {Key('n')}); }},
     [](Session& s) { keys(s, {Key::escape}); },
     {},
     0},
    {"the about box",
     {[](Session& s) { keys(s, {Key('o')}, pm::driver::mod_alt); }},
     [](Session& s) { keys(s, {Key('b')}); },
     {.frame = 1, .dialog = 1},
     0},
};

struct Seen {
    Presents presents;
    std::vector<std::string> faults;
    int client_paints = 0;
    // Set in the last step, so it stays false if the program ends before the script does.
    bool played = false; // every step ran
};

// Runs the program once for one action. The drawing state is global, so it is reset first to keep
// one row from affecting the next. Each step waits for the program to go idle, so the presents
// that the before steps cause are over when the action starts.
Seen play(const Action& action) {
    reset_drawing_state();
    Session s;
    Seen seen;
    // Start-up has no step of its own to switch counting on, so it counts from the beginning.
    bool counting = action.act == nullptr;
    s.driver().set_present_handler(
        [&](const HeadlessDriver& driver, SurfaceId id, const pm::driver::Rect&) {
            if (!counting)
                return;
            ++count_for(seen.presents, driver, id);
            if (holds_unpainted(driver.surface(id).picture))
                seen.faults.push_back("a present of surface " + std::to_string(id) +
                                      " shows unpainted pixels");
        });
    for (const Step& step : action.before)
        s.then(step);
    if (action.act)
        s.then([&](Session& s) {
            // Counting starts and the recorded messages are dropped before the action runs, so
            // that both counts cover the action alone.
            counting = true;
            s.clear_received();
            action.act(s);
        });
    s.then([&](Session& s) {
        // Idle: everything painted has reached the screen.
        for (SurfaceId id : s.driver().surfaces()) {
            // The picture is what was last presented and the framebuffer what has been painted; a
            // difference at idle means a present is missing. Hidden surfaces are exempt.
            const HeadlessDriver::Surface& surface = s.driver().surface(id);
            if (surface.visible && surface.picture.pixels != surface.framebuffer.pixels)
                seen.faults.push_back("surface " + std::to_string(id) +
                                      " shows less than was painted");
        }
        // Taken before the close request, while the client window can still be looked up.
        seen.client_paints = s.client_paints();
        seen.played = true;
        s.driver().request_close(s.frame_surface());
        // An action may leave a pull-down or a message box over the dialog open, hence several
        // escapes.
        keys(s, {Key::escape, Key::escape, Key::escape});
    });
    s.run();
    return seen;
}

TEST(Presenting, EachActionGivesOneCompletePicturePerSurface) {
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        const Seen seen = play(action);
        // Counts from a script that stopped early mean nothing, so this ends the test instead of
        // going on to the comparisons.
        ASSERT_TRUE(seen.played);
        EXPECT_EQ(seen.presents, action.expected);
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
        if (action.client_paints >= 0) {
            EXPECT_EQ(seen.client_paints, action.client_paints);
        }
    }
}

} // namespace
