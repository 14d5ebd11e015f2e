// The menu bar as a user meets it: colours picked by pointer and by keyboard, the check marks
// that follow them, Exit, the items that issue nothing, and the exact messages a colour
// command causes.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "message_sequence.h"
#include "model/twirly_model.h"
#include "picture.h"
#include "pmgpi.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::SurfaceKind;

namespace {

// Drives the menu bar as a user would, by pointer and by keys, and checks the state the program
// ends in and the messages that carried a choice. The helpers turn an item into a point on a
// surface, which needs its pull-down on screen, so opening it and pointing into it are separate
// steps. finish() adds the closing step, which fills an Outcome just before the window is closed,
// for the checks after run(). Colour ids follow from the item's index: 16 plus it for a
// background, 32 plus it for a foreground, so White and Black at the start are 23 and 32.
constexpr int options_menu = 0, background_menu = 1, foreground_menu = 2;
constexpr int exit_item = 3, separator_item = 1;

std::vector<SurfaceId> open_pulldowns(Session& s) {
    return s.driver().visible_surfaces(SurfaceKind::popup);
}

// Gives a window when exactly one pull-down is open. With none or several there is no single
// answer, and callers treat NULLHANDLE as not shown.
HWND pulldown_window(Session& s) {
    const auto popups = open_pulldowns(s);
    return popups.size() == 1 ? pm::win::manager().top_level_of_surface(popups[0]) : NULLHANDLE;
}

// Where to point at a bar item (item < 0) or at an item of its open pull-down.
bool item_spot(Session& s, int bar, int item, SurfaceId& surface, int& x, int& y) {
    RECTL r{};
    // A title lies in the bar's own window, an item in the separate window of its pull-down; the
    // rectangle asked for next is relative to that one.
    const HWND window = item < 0 ? s.menu() : pulldown_window(s);
    // The query counts from 1 within a pull-down and keeps 0 for the title, so the caller's -1
    // becomes 0 and item 9 becomes 10. It goes to the bar even for an item of a pull-down.
    if (window == NULLHANDLE ||
        !WinSendMsg(s.menu(), PMM_QUERYITEMRECT, MPFROM2SHORT(bar, item + 1), MPFROMP(&r)))
        return false;
    s.window_to_surface(window, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2, x, y);
    surface = item < 0 ? s.frame_surface() : open_pulldowns(s).front();
    return true;
}

// A press without its release lets a drag stretch over several steps; clicks does both in one.
enum class Button { stays, goes_down, goes_up, clicks };

// The pointer moves over the item, and the button does what is asked there.
void point_at(Session& s, int bar, int item, Button button = Button::stays) {
    SurfaceId surface;
    int x, y;
    if (!item_spot(s, bar, item, surface, x, y)) {
        ADD_FAILURE() << "menu item " << bar << "/" << item << " is not shown";
        return;
    }
    s.driver().pointer_move(surface, x, y);
    if (button == Button::goes_down || button == Button::clicks)
        s.driver().pointer_down(surface, x, y);
    if (button == Button::goes_up || button == Button::clicks)
        s.driver().pointer_up(surface, x, y);
}

void click_item(Session& s, int bar, int item) {
    point_at(s, bar, item, Button::clicks);
}

// A colour picked as a user does it with the pointer: a click on the bar item, then one on
// the item of the pull-down.
void pick_by_pointer(Session& s, int bar, int item) {
    // Two steps, because the item can't be located until the pull-down opened by the first click
    // exists. The values are captured by copy: this function has returned by the time the steps
    // run.
    s.then([=](Session& s) { click_item(s, bar, -1); });
    s.then([=](Session& s) { click_item(s, bar, item); });
}

// The items [first, first + count) of the open Background pull-down that have more than
// `least` pixels of the colour in their leftmost `width` pixels (all of them if 0).
std::vector<int> rows_with(Session& s, int first, int count, std::uint32_t colour, int least,
                           LONG width = 0) {
    std::vector<int> rows;
    const HWND pulldown = pulldown_window(s);
    if (pulldown == NULLHANDLE)
        return rows;
    const SurfaceId surface = open_pulldowns(s).front();
    for (int item = first; item < first + count; ++item) {
        RECTL r{};
        WinSendMsg(s.menu(), PMM_QUERYITEMRECT, MPFROM2SHORT(background_menu, item + 1),
                   MPFROMP(&r));
        const LONG right = width ? r.xLeft + width : r.xRight;
        int n = 0;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft; x < right; ++x) {
                int sx, sy;
                s.window_to_surface(pulldown, x, y, sx, sy);
                n += s.driver().pixel(surface, sx, sy) == colour;
            }
        // Strictly more than `least`: with 0 one pixel is enough, with 10 it takes eleven.
        if (n > least)
            rows.push_back(item);
    }
    return rows;
}

std::vector<int> checked_items(Session& s) {
    std::vector<int> checked;
    // The range covers the background ids 16 to 31 and the foreground ids 32 to 47 with room on
    // both sides, so a check mark on a wrong item shows up too. Ids come out in ascending order,
    // which lets tests compare with {background, foreground}.
    for (int id = 0; id <= 64; ++id)
        if (SHORT1FROMMR(WinSendMsg(s.menu(), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                    MPFROMSHORT(MIA_CHECKED))) &
            MIA_CHECKED)
            checked.push_back(id);
    if (SHORT1FROMMR(WinSendMsg(s.menu(), MM_QUERYITEMATTR, MPFROM2SHORT(0xFFFF, TRUE),
                                MPFROMSHORT(MIA_CHECKED))))
        checked.push_back(0xFFFF);
    return checked;
}

// What the user sees once the menu is done with, taken in a last step that closes the window.
struct Outcome {
    std::vector<int> checked;
    USHORT bg = 0, fg = 0;
    // A count that no test expects, so an Outcome that was never filled can't be taken for closed
    // pull-downs.
    std::size_t pulldowns = 99;
    bool focus_on_client = false;
    std::string picture;
};

// A step that pushes no event ends the program, so what a test looks at after its last
// action is taken here too (`look`).
void finish(Session& s, Outcome& out, std::function<void(Session&)> look = nullptr) {
    // `out` is held by reference and has to live until run() returns; `look` is copied into the
    // step because the parameter is gone by then.
    s.then([&out, look](Session& s) {
        if (look)
            look(s);
        out.checked = checked_items(s);
        out.bg = bgColorCmd;
        out.fg = fgColorCmd;
        out.pulldowns = open_pulldowns(s).size();
        out.focus_on_client = WinQueryFocus(HWND_DESKTOP) == s.client();
        out.picture = picture_differences(s);
        s.driver().request_close(s.frame_surface());
    });
}

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_drawing_state(); }
};

TEST_F(MenuTest, AtStartOnlyWhiteBackgroundAndBlackForegroundAreChecked) {
    Session s;
    Outcome out;
    finish(s, out);
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(out.checked, (std::vector<int>{23, 32}));
    EXPECT_EQ(out.pulldowns, 0u);
}

struct PointerCase {
    const char* name;
    int bar, item; // the item of the pull-down, counted from 0 in template order
    std::vector<int> checked;
    USHORT bg, fg;
};

TEST_F(MenuTest, ColoursPickedWithThePointerMoveTheCheckAndRepaint) {
    // Every case starts from background 23 and foreground 32. Item 9 of Background gives 16 + 9 =
    // 25 and leaves 32 alone; item 15 of Foreground gives 32 + 15 = 47 and leaves 23. Picking
    // White again changes no colour but still has to repaint once.
    const PointerCase cases[] = {
        {"dark blue background", background_menu, 9, {25, 32}, 25, 32},
        {"white background again", background_menu, 7, {23, 32}, 23, 32},
        {"pink foreground", foreground_menu, 3, {23, 35}, 23, 35},
        {"light gray foreground", foreground_menu, 15, {23, 47}, 23, 47},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the test, so each case has to undo the colours of the one before.
        reset_drawing_state();
        Session s;
        Outcome out;
        int paints = -1;
        s.then([&](Session& s) { click_item(s, c.bar, -1); });
        s.then([&](Session& s) {
            // Cleared after the pull-down is open, so only paints caused by the choice are
            // counted, not those of start-up or of opening the menu.
            s.clear_received();
            click_item(s, c.bar, c.item);
        });
        finish(s, out, [&](Session& s) { paints = s.client_paints(); });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(out.checked, c.checked);
        EXPECT_EQ(out.bg, c.bg);
        EXPECT_EQ(out.fg, c.fg);
        EXPECT_EQ(paints, 1);
        EXPECT_EQ(out.pulldowns, 0u);
        EXPECT_TRUE(out.focus_on_client);
        EXPECT_EQ(out.picture, "");
    }
}

TEST_F(MenuTest, DarkBlueFillsWithItsColourTableEntry) {
    Session s;
    Outcome out;
    // The item's index is also its index in the colour table: item 9, id 25, entry 9.
    std::uint32_t centre = 0, expected = rgb(colorTable[9]);
    numBoxes = 1; // the border alone, so the middle shows the fill
    pick_by_pointer(s, background_menu, 9);
    finish(s, out, [&](Session& s) {
        centre = s.client_pixel(s.client_width() / 2, s.client_height() / 2);
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_EQ(colorTable[9], CLR_DARKBLUE);
    EXPECT_EQ(centre, expected);
    EXPECT_EQ(out.checked, (std::vector<int>{25, 32}));
}

TEST_F(MenuTest, PressOnTheBarDragAndReleaseOnAnItemChoosesIt) {
    Session s;
    Outcome out;
    // The button stays down from this step until the release two steps later; no click opens the
    // menu here.
    s.then([](Session& s) { point_at(s, options_menu, -1, Button::goes_down); });
    s.then([](Session& s) {
        // Across the bar while the button is held: the pull-down follows.
        point_at(s, foreground_menu, -1);
    });
    s.then([](Session& s) { point_at(s, foreground_menu, 4, Button::goes_up); });
    finish(s, out);
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(out.checked, (std::vector<int>{23, 36}));
    EXPECT_EQ(out.pulldowns, 0u);
}

TEST_F(MenuTest, MovingAcrossTheBarWithAPullDownOpenFollowsAndAClickOutsideCloses) {
    Session s;
    Outcome out;
    std::size_t open_after_click = 0, open_after_move = 0;
    bool background_shown = false;
    s.then([](Session& s) { click_item(s, options_menu, -1); });
    s.then([&](Session& s) {
        open_after_click = open_pulldowns(s).size();
        // The button is up here, unlike in a drag: with a pull-down open, moving alone is enough
        // to switch.
        point_at(s, background_menu, -1);
    });
    s.then([&](Session& s) {
        open_after_move = open_pulldowns(s).size();
        // The shown pull-down is the background one: its sixteenth item exists.
        SurfaceId surface;
        int x, y;
        background_shown = item_spot(s, background_menu, 15, surface, x, y);
        s.clear_received();
        int cx, cy;
        s.window_to_surface(s.client(), 300, 100, cx, cy);
        s.driver().click(s.frame_surface(), cx, cy);
    });
    finish(s, out);
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(open_after_click, 1u);
    // Still one popup: the new pull-down takes the place of the old one and isn't added to it.
    EXPECT_EQ(open_after_move, 1u);
    EXPECT_TRUE(background_shown);
    EXPECT_EQ(out.pulldowns, 0u);
    EXPECT_TRUE(out.focus_on_client);
    EXPECT_EQ(out.checked, (std::vector<int>{23, 32}));
}

TEST_F(MenuTest, SeparatorTitlesAndDisabledItemsIssueNothing) {
    Session s;
    Outcome out;
    HWND frame = NULLHANDLE;
    std::size_t open_after_separator = 0, open_after_disabled = 0;
    bool disabled_gray = false;
    s.then([&](Session& s) {
        frame = s.frame();
        s.clear_received();
        // Id 25 is item 9 of Background. mp2 holds the mask in its low word and the new bits in
        // its high word; giving MIA_DISABLED in both sets that one attribute and leaves the check
        // mark alone.
        WinSendMsg(s.menu(), MM_SETITEMATTR, MPFROM2SHORT(25, TRUE),
                   MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
        click_item(s, options_menu, -1);
    });
    s.then([](Session& s) { click_item(s, options_menu, separator_item); });
    s.then([&](Session& s) {
        open_after_separator = open_pulldowns(s).size();
        // Over the title of another submenu: it opens in place of the first.
        point_at(s, background_menu, -1);
    });
    s.then([&](Session& s) {
        // The disabled item is drawn in gray, its neighbour in black.
        disabled_gray = rows_with(s, 9, 1, rgb(CLR_DARKGRAY), 10).size() == 1 &&
                        rows_with(s, 9, 1, rgb(CLR_BLACK), 0).empty() &&
                        rows_with(s, 10, 1, rgb(CLR_BLACK), 10).size() == 1;
        click_item(s, background_menu, 9);
    });
    s.then([&](Session& s) {
        open_after_disabled = open_pulldowns(s).size();
        s.driver().key_press(Key::enter); // on the disabled item, which the click selected
        // Two are needed: the first closes the pull-down, the second leaves the bar.
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key::escape);
    });
    finish(s, out);
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(open_after_separator, 1u);
    EXPECT_EQ(open_after_disabled, 1u);
    EXPECT_TRUE(disabled_gray);
    EXPECT_EQ(out.pulldowns, 0u);
    // A menu choice reaches the frame first, so that is where a wrongly issued command would show.
    // The test on mp2 limits the search to commands that name the menu as their source.
    for (const Received& r : s.received())
        EXPECT_FALSE(r.hwnd == frame && (r.msg == WM_COMMAND || r.msg == WM_SYSCOMMAND) &&
                     r.mp2 == LONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, FALSE)))
            << "command " << r.mp1 << " issued";
    EXPECT_EQ(out.checked, (std::vector<int>{23, 32}));
}

struct Stroke {
    Key key;
    std::uint8_t mods = pm::driver::mod_none;
};

struct KeyCase {
    const char* name;
    std::vector<Stroke> strokes;
    USHORT bg, fg;
};

TEST_F(MenuTest, ColoursPickedWithTheKeyboard) {
    using pm::driver::mod_alt;
    const Key alt = Key::alt, f10 = Key::f10, left = Key::left, right = Key::right, up = Key::up,
              down = Key::down, enter = Key::enter, esc = Key::escape;
    // The columns hold items 0 to 7 and 8 to 15, and a pull-down opened by key starts on item 0.
    // F10, Right, Down, Down, Right goes to Background, opens it on 0, moves to 1 and across to 9,
    // so 16 + 9 = 25. Up from 0 wraps to 7 in its own column, not to 15, giving 32 + 7 = 39.
    // Alt+B, Right, Up, Up, Down, Down visits 0, 8, 15, 14, 15, 8, so 24. Once menu mode is left,
    // later keys change nothing and 23 and 32 remain.
    const KeyCase cases[] = {
        {"Alt+B then the mnemonic l", {{Key('b'), mod_alt}, {Key('l')}}, 17, 32},
        {"F10, to Background, into the second column",
         {{f10}, {right}, {down}, {down}, {right}, {enter}},
         25,
         32},
        {"a lone Alt, to Foreground, Up wraps to White",
         {{alt}, {right}, {right}, {down}, {up}, {enter}},
         23,
         39},
        {"Down wraps to the top of the second column",
         {{Key('b'), mod_alt}, {right}, {up}, {up}, {down}, {down}, {enter}},
         24,
         32},
        {"Left from the first column goes to the previous submenu",
         {{Key('f'), mod_alt}, {left}, {down}, {enter}},
         17,
         32},
        {"Right from the last column goes to the next submenu",
         {{Key('b'), mod_alt}, {right}, {right}, {down}, {enter}},
         23,
         33},
        {"Esc closes the pull-down and leaves the bar item selected",
         {{Key('b'), mod_alt}, {esc}, {down}, {enter}},
         16,
         32},
        {"Esc twice leaves menu mode; later keys go to the client",
         {{Key('b'), mod_alt}, {esc}, {esc}, {down}, {enter}, {Key('l')}},
         23,
         32},
        {"Alt alone with a pull-down open keeps it: hosts repeat a held Alt when a window "
         "appears",
         {{Key('b'), mod_alt}, {alt}, {Key('l')}},
         17,
         32},
        {"a lone Alt leaves menu mode too", {{f10}, {alt}, {down}, {enter}}, 23, 32},
        {"the mnemonic of the checked colour keeps it", {{Key('f'), mod_alt}, {Key('b')}}, 23, 32},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_drawing_state();
        Session s;
        Outcome out;
        // All strokes are queued in one step, so nothing may depend on a pause between them: a
        // mnemonic has to find the pull-down that the key before it opened.
        s.then([&](Session& s) {
            for (const Stroke& k : c.strokes)
                s.driver().key_press(k.key, k.mods);
        });
        finish(s, out);
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(out.bg, c.bg);
        EXPECT_EQ(out.fg, c.fg);
        EXPECT_EQ(out.checked, (std::vector<int>{c.bg, c.fg}));
        EXPECT_EQ(out.pulldowns, 0u);
        EXPECT_TRUE(out.focus_on_client);
        EXPECT_EQ(out.picture, "");
    }
}

// Where an item of the open pull-down stands on the screen, in device pixels.
bool screen_spot(Session& s, int bar, int item, pm::driver::Rect& spot) {
    SurfaceId surface;
    int x, y;
    if (!item_spot(s, bar, item, surface, x, y))
        return false;
    const pm::driver::Rect r = s.driver().surface_rect(surface);
    // The surface's origin is added to get a point on the screen, which stays valid when the
    // pull-down closes and another window lies there.
    spot = {r.x + x, r.y + y, 1, 1};
    return true;
}

// The host reports the pointer at a screen spot over the pull-down that is open, or else
// over the frame.
void pointer_over_top(Session& s, const pm::driver::Rect& spot) {
    const auto popups = open_pulldowns(s);
    const SurfaceId surface = popups.empty() ? s.frame_surface() : popups.front();
    const pm::driver::Rect r = s.driver().surface_rect(surface);
    // Reverses screen_spot() for whichever surface is on top now. A spot at 500,300 is reported as
    // 50,100 over a pull-down that stands at 450,200.
    s.driver().pointer_move(surface, spot.x - r.x, spot.y - r.y);
}

struct RestingPointerCase {
    const char* name;
    int dpi;
    int bar, item; // the pointer rests where this item stands when its pull-down is open
    // One group of keys a step; before each later group, the host reports the resting pointer
    // over the window that appeared under it, as hosts do.
    std::vector<std::vector<Stroke>> groups;
    bool moves; // before the last group the pointer moves one pixel, within the item
    USHORT bg, fg;
};

TEST_F(MenuTest, APullDownOpenedByKeyboardIgnoresARestingPointerUntilItMoves) {
    using pm::driver::mod_alt;
    const Stroke alt_b{Key('b'), mod_alt}, alt_f{Key('f'), mod_alt}, f10{Key::f10}, left{Key::left},
        right{Key::right}, down{Key::down}, enter{Key::enter}, esc{Key::escape};
    // Item 0 is selected when a key opens the pull-down, so Alt+B and Enter give 16 although the
    // pointer rests on Pink. If the resting pointer counted, the result would be 16 + 3 = 19,
    // which is what the case with a real move expects. Alt+F, Down, Enter gives 32 + 1 = 33 and,
    // with the move, 32 + 3 = 35.
    const RestingPointerCase cases[] = {
        {"Alt+B over Pink", 96, background_menu, 3, {{alt_b}, {enter}}, false, 16, 32},
        {"Alt+B over Dark Green", 144, background_menu, 12, {{alt_b}, {enter}}, false, 16, 32},
        {"Alt+B over the checked White",
         120,
         background_menu,
         7,
         {{alt_b}, {enter}},
         false,
         16,
         32},
        {"F10, Right, Down over Pink",
         96,
         background_menu,
         3,
         {{f10, right}, {down}, {enter}},
         false,
         16,
         32},
        {"F10, Right, Down over Dark Green",
         192,
         background_menu,
         12,
         {{f10, right}, {down}, {enter}},
         false,
         16,
         32},
        {"the keyboard's Down over Foreground's Pink",
         96,
         foreground_menu,
         3,
         {{alt_f}, {down, enter}},
         false,
         23,
         33},
        {"Left opens Background under the pointer",
         144,
         background_menu,
         3,
         {{alt_f}, {left}, {enter}},
         false,
         16,
         32},
        {"Esc, then Down opens it again under the pointer",
         96,
         background_menu,
         12,
         {{alt_b}, {esc}, {down}, {enter}},
         false,
         16,
         32},
        {"a move hovers Pink", 96, background_menu, 3, {{alt_b}, {enter}}, true, 19, 32},
        {"a move hovers Dark Green", 144, background_menu, 12, {{alt_b}, {enter}}, true, 28, 32},
        {"a move after keys hovers Foreground's Pink",
         192,
         foreground_menu,
         3,
         {{alt_f}, {down}, {enter}},
         true,
         23,
         35},
    };
    // Indexed by the bar constants, so the order has to stay Options, Background, Foreground.
    const Stroke opens[] = {{Key('o'), mod_alt}, alt_b, alt_f};
    for (const RestingPointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset_drawing_state();
        Session s;
        s.driver().set_dots_per_inch(c.dpi);
        Outcome out;
        pm::driver::Rect rest{};
        bool found = false;
        // A trial opening: it is needed just to learn where the item stands, and the two Esc
        // strokes in the next step leave menu mode again before the pointer is put there.
        s.then([&](Session& s) { s.driver().key_press(opens[c.bar].key, opens[c.bar].mods); });
        s.then([&](Session& s) {
            found = screen_spot(s, c.bar, c.item, rest);
            s.driver().key_press(Key::escape);
            s.driver().key_press(Key::escape);
        });
        s.then([&](Session& s) { pointer_over_top(s, rest); });
        // g is captured by value because the loop has ended before the steps run; c and rest
        // outlive run().
        for (std::size_t g = 0; g < c.groups.size(); ++g)
            s.then([&, g](Session& s) {
                // The same screen spot again, now relative to the pull-down that has opened below
                // the pointer. The report is no movement and must not select the item.
                if (g > 0)
                    pointer_over_top(s, rest);
                // One pixel to the right of the item's centre is still in the item, but it is a
                // real change of position, and that makes hovering count again.
                if (c.moves && g + 1 == c.groups.size())
                    pointer_over_top(s, pm::driver::Rect{rest.x + 1, rest.y, 1, 1});
                for (const Stroke& k : c.groups[g])
                    s.driver().key_press(k.key, k.mods);
            });
        finish(s, out);
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(found);
        EXPECT_EQ(out.bg, c.bg);
        EXPECT_EQ(out.fg, c.fg);
        EXPECT_EQ(out.checked, (std::vector<int>{c.bg, c.fg}));
        EXPECT_EQ(out.pulldowns, 0u);
        EXPECT_EQ(out.picture, "");
    }
}

TEST_F(MenuTest, ExitEndsTheProgramWithoutACommandToTheClient) {
    struct ExitCase {
        const char* name;
        bool by_keyboard;
    };
    for (const ExitCase c : {ExitCase{"pointer", false}, ExitCase{"Alt+O then X", true}}) {
        SCOPED_TRACE(c.name);
        reset_drawing_state();
        Session s;
        HWND client = NULLHANDLE, frame = NULLHANDLE;
        s.then([&](Session& s) {
            client = s.client();
            frame = s.frame();
            if (c.by_keyboard) {
                s.driver().key_press(Key('o'), pm::driver::mod_alt);
                s.driver().key_press(Key('x'));
            } else {
                click_item(s, options_menu, -1);
            }
        });
        if (!c.by_keyboard)
            s.then([](Session& s) { click_item(s, options_menu, exit_item); });
        s.then([](Session&) { ADD_FAILURE() << "the program went on after Exit"; });
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(s.ended_by_program());
        bool system_command = false;
        for (const Received& r : s.received()) {
            EXPECT_FALSE(r.hwnd == client && r.msg == WM_COMMAND) << "command " << r.mp1;
            // Exit takes the path of a system command: SC_CLOSE posted to the frame with the menu
            // as source. One such message is enough, hence the |=.
            system_command |= r.hwnd == frame && r.msg == WM_SYSCOMMAND && r.mp1 == SC_CLOSE &&
                              r.mp2 == LONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, FALSE)) && r.posted;
        }
        EXPECT_TRUE(system_command);
    }
}

TEST_F(MenuTest, UnknownCommandsChangeNothingAndCauseNoPaint) {
    Session s;
    Outcome out;
    std::vector<ULONG> results;
    int paints = -1;
    s.then([&](Session& s) {
        s.clear_received();
        std::vector<USHORT> commands{0, 48, 65535};
        // The 13 ids from 3 to 15 and the three above make the 16 results compared below.
        for (USHORT cmd = 3; cmd <= 15; ++cmd)
            commands.push_back(cmd);
        // Sent, not posted, so the handler has finished and its answer is known when the call
        // returns.
        for (USHORT cmd : commands)
            results.push_back(LONGFROMMR(WinSendMsg(s.client(), WM_COMMAND, MPFROMSHORT(cmd),
                                                    MPFROM2SHORT(CMDSRC_MENU, FALSE))));
        // Something for the program to do, so that any paint would come before the next step.
        int x, y;
        s.window_to_surface(s.client(), 10, 10, x, y);
        s.driver().pointer_move(s.frame_surface(), x, y);
    });
    finish(s, out, [&](Session& s) { paints = s.client_paints(); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(results, std::vector<ULONG>(16, 0));
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(out.checked, (std::vector<int>{23, 32}));
    EXPECT_EQ(out.bg, 23);
    EXPECT_EQ(out.fg, 32);
}

// The messages a colour command causes, from the choice on: which window, which message,
// posted or sent, and the parameters.
TEST_F(MenuTest, AColourCommandIsOneCommandTwoAttributeChangesAndOnePaint) {
    const std::uintptr_t from_menu = LONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, FALSE));
    constexpr unsigned both = check_mp1 | check_mp2;
    // In mp1 the low word is the item id and the high word TRUE, so 25 + 0x10000 is
    // MPFROM2SHORT(25, TRUE). In mp2 the low word is the mask and the high word the new value:
    // 0x00002000 clears the check mark of 23 and 0x20002000 sets that of 25. The order of the rows
    // counts: the command is posted to the frame, then sent to the client, and the old mark goes
    // before the new one comes. WM_PAINT has no parameter flags because its parameters aren't
    // compared.
    const std::vector<MessageRow> expected = {
        {"frame", WM_COMMAND, posted | both, 25, from_menu},
        {"client", WM_COMMAND, sent | both, 25, from_menu},
        {"menu", MM_SETITEMATTR, sent | both, 23 + 0x10000, 0x00002000},
        {"menu", MM_SETITEMATTR, sent | both, 25 + 0x10000, 0x20002000},
        {"client", WM_PAINT, posted},
    };
    for (const bool by_keyboard : {false, true}) {
        SCOPED_TRACE(by_keyboard ? "Enter on Dark Blue" : "a click on Dark Blue");
        reset_drawing_state();
        Session s;
        Outcome out;
        HWND frame = NULLHANDLE, client = NULLHANDLE, menu = NULLHANDLE;
        s.then([=](Session& s) {
            if (!by_keyboard) {
                click_item(s, background_menu, -1);
                return;
            }
            s.driver().key_press(Key('b'), pm::driver::mod_alt);
            s.driver().key_press(Key::right); // Dark Gray
            s.driver().key_press(Key::down);  // Dark Blue
        });
        s.then([&, by_keyboard](Session& s) {
            frame = s.frame();
            client = s.client();
            menu = s.menu();
            s.clear_received();
            if (by_keyboard)
                s.driver().key_press(Key::enter);
            else
                click_item(s, background_menu, 9);
        });
        std::vector<Received> record;
        // Copied before finish() reads attributes and asks the window to close, so neither gets
        // into the comparison.
        finish(s, out, [&](Session& s) { record = s.received(); });
        EXPECT_EQ(s.run(), 0);

        const WindowNames names = [&](HWND hwnd) -> std::string {
            return hwnd == frame ? "frame" : hwnd == client ? "client" : hwnd == menu ? "menu" : "";
        };
        // The menu's own traffic (pointer, focus, its paints) and the user's input on its way
        // (the release of Enter reaches the client once it has the focus back) are not part of
        // the sequence.
        const Selection keep = [](const std::string& window, USHORT msg) {
            if (window == "menu")
                return msg == MM_SETITEMATTR || msg == WM_COMMAND;
            return msg != WM_CHAR && msg != WM_MOUSEMOVE && msg != WM_BUTTON1DOWN &&
                   msg != WM_BUTTON1UP && msg != WM_SETFOCUS;
        };
        EXPECT_TRUE(ok_sequence(record, expected, names, keep));
    }
}

TEST_F(MenuTest, ColourPullDownShowsTwoColumnsTheCheckMarkAndTheCurrentItem) {
    Session s;
    Outcome out;
    RECTL black{}, white{}, dark_gray{}, light_gray{};
    std::vector<int> marked_rows, highlighted_rows;
    bool white_on_blue = false;
    s.then([](Session& s) { click_item(s, background_menu, -1); });
    s.then([&](Session& s) {
        const HWND menu = s.menu();
        // The second short counts from 1: 1 is Black, 8 White, 9 Dark Gray and 16 Light Gray, the
        // ends of the two columns.
        WinSendMsg(menu, PMM_QUERYITEMRECT, MPFROM2SHORT(1, 1), MPFROMP(&black));
        WinSendMsg(menu, PMM_QUERYITEMRECT, MPFROM2SHORT(1, 8), MPFROMP(&white));
        WinSendMsg(menu, PMM_QUERYITEMRECT, MPFROM2SHORT(1, 9), MPFROMP(&dark_gray));
        WinSendMsg(menu, PMM_QUERYITEMRECT, MPFROM2SHORT(1, 16), MPFROMP(&light_gray));
        // Black in the check area left of the text: only on the checked row.
        marked_rows = rows_with(s, 0, 16, rgb(CLR_BLACK), 6, 16);
        if (marked_rows != std::vector<int>{7})
            s.save_pngs("background-open");
        // Opened by a click, the pull-down has no item selected yet: the first Down goes to item 0
        // and the second to item 1, the row expected in blue.
        s.driver().key_press(Key::down);
        s.driver().key_press(Key::down);
    });
    s.then([&](Session& s) {
        highlighted_rows = rows_with(s, 0, 16, rgb(CLR_DARKBLUE), 100);
        white_on_blue = rows_with(s, 1, 1, rgb(CLR_WHITE), 10).size() == 1;
        if (highlighted_rows != std::vector<int>{1} || !white_on_blue)
            s.save_pngs("blue-selected");
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key::escape);
    });
    finish(s, out);
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(marked_rows, (std::vector<int>{7}));
    EXPECT_EQ(highlighted_rows, (std::vector<int>{1}));
    EXPECT_TRUE(white_on_blue);
    // Black above White in the first column, Dark Gray heading a second one beside it.
    EXPECT_EQ(black.xLeft, white.xLeft);
    // Window coordinates grow upward, so the item higher on the screen has the larger yBottom.
    EXPECT_GT(black.yBottom, white.yBottom);
    EXPECT_EQ(dark_gray.yTop, black.yTop);
    EXPECT_GE(dark_gray.xLeft, black.xRight);
    EXPECT_EQ(light_gray.yBottom, white.yBottom);
    EXPECT_EQ(out.pulldowns, 0u);
}

} // namespace
