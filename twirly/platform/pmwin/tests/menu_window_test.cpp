// The menu window on its own, on the headless driver: MM_SETITEMATTR and MM_QUERYITEMATTR
// find items in submenus, change only attribute bits, and redraw exactly what changed.
#include <gtest/gtest.h>

#include "driver/headless/headless_driver.h"
#include "pmwin/builtin_classes.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"

namespace {

using pm::res::MenuItemTemplate;

// Leaves everything to the default procedure, so the owner adds no behaviour of its own to what
// the menu does.
MRESULT EXPENTRY owner_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Builds sixteen items with the identifiers base to base + 15; base 16 gives 16 to 31. All have
// the same text, so the tests tell them apart by identifier or position.
std::vector<MenuItemTemplate> colours(std::uint16_t base, std::uint16_t checked) {
    std::vector<MenuItemTemplate> items;
    for (std::uint16_t k = 0; k < 16; ++k) {
        // The ninth item breaks the list into a second column: 24 in the first submenu, 40 in the
        // second.
        std::uint16_t style = k == 8 ? MIS_BREAK : MIS_TEXT;
        // Replaces the whole style word. The callers check 23 (k = 7) and 32 (k = 0), so the break
        // at k = 8 is kept.
        if (base + k == checked)
            style = MIA_CHECKED;
        items.push_back(MenuItemTemplate{style, std::uint16_t(base + k), "~Colour", {}});
    }
    return items;
}

class MenuWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        pm::win::use_driver(std::make_unique<pm::driver::headless::HeadlessDriver>());
        WinInitialize(0);
        WinRegisterClass(1, "owner", owner_proc, 0, 0);
        m_owner = WinCreateWindow(HWND_DESKTOP, "owner", "", WS_VISIBLE, 100, 100, 400, 300,
                                  NULLHANDLE, 0, nullptr);
        pm::res::MenuTemplate menu;
        menu.items = {
            MenuItemTemplate{MIS_TEXT, 7, "~Go", {}},
            MenuItemTemplate{MIS_SUBMENU | MIS_TEXT, 0xFFFF, "~Background", colours(16, 23)},
            MenuItemTemplate{MIS_SUBMENU | MIS_TEXT, 0xFFFF, "~Foreground", colours(32, 32)},
        };
        // The template is local to SetUp and is passed by address, so it only has to live until
        // create_window() returns: the menu copies what it needs in WM_CREATE. No height is given
        // yet, because the menu itself is asked for it next.
        m_menu = pm::win::manager().create_window({.parent = m_owner,
                                                   .class_name = pm::win::menu_class,
                                                   .style = WS_VISIBLE,
                                                   .cx = 400,
                                                   .owner = m_owner,
                                                   .id = FID_MENU,
                                                   .create_params = &menu});
        // Window coordinates grow upwards, so a bar at the top of the owner's 300 pixels has its
        // lower edge at 300 - cy: a height of 20 would put it at 280.
        const LONG cy = LONGFROMMR(WinSendMsg(m_menu, PMM_QUERYHEIGHT, MPFROMLONG(400), 0));
        WinSetWindowPos(m_menu, 0, 300 - cy, 400, cy);
    }
    void TearDown() override { WinTerminate(1); }

    // The second half of mp1 says whether submenus are searched as well.
    USHORT query(USHORT id, bool deep, USHORT mask) {
        return SHORT1FROMMR(
            WinSendMsg(m_menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, deep), MPFROMSHORT(mask)));
    }
    // Returns whether the item was found, not whether a bit changed.
    bool set(USHORT id, bool deep, USHORT mask, USHORT value) {
        return SHORT1FROMMR(WinSendMsg(m_menu, MM_SETITEMATTR, MPFROM2SHORT(id, deep),
                                       MPFROM2SHORT(mask, value))) != FALSE;
    }
    // Handles everything there is to do, paints included.
    void settle() {
        QMSG q;
        // Ends when the driver has no event left to wait for: get_message() then queues a WM_QUIT,
        // takes it out on its next pass and returns false. Nothing of it stays in the queue, so
        // settle() can be called again. Presents come before that wait, so they are done as well.
        while (pm::win::manager().get_message(q))
            pm::win::manager().dispatch(q);
    }
    // Gives a copy, so a rectangle taken before settle() keeps its values after the paint. The
    // window must exist, as the result of find() is used unchecked.
    static RECTL invalid(HWND hwnd) { return pm::win::manager().find(hwnd)->invalid; }
    static bool valid(HWND hwnd) {
        const RECTL r = invalid(hwnd);
        return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
    }
    HWND pulldown() {
        // The cast holds because SetUp installs a HeadlessDriver.
        auto& driver =
            static_cast<pm::driver::headless::HeadlessDriver&>(pm::win::manager().driver());
        const auto popups = driver.visible_surfaces(pm::driver::SurfaceKind::popup);
        // NULLHANDLE stands for no visible popup and for several alike; a test that gets a window
        // knows it is the only one.
        return popups.size() == 1 ? pm::win::manager().top_level_of_surface(popups[0]) : NULLHANDLE;
    }

    HWND m_owner = NULLHANDLE, m_menu = NULLHANDLE;
};

TEST_F(MenuWindow, SetAndQueryItemAttributes) {
    const struct {
        const char* name;
        USHORT id;
        bool deep;
        USHORT mask, value;
        bool found;
        USHORT query_mask, attributes; // MM_QUERYITEMATTR(id, deep) afterwards
    } cases[] = {
        {"initial check, found in a submenu", 23, true, 0, 0, true, MIA_CHECKED, MIA_CHECKED},
        {"check an item of a submenu", 25, true, MIA_CHECKED, MIA_CHECKED, true, 0xFFFF,
         MIA_CHECKED},
        {"clear the initial check", 23, true, MIA_CHECKED, 0, true, MIA_CHECKED, 0},
        {"submenus are not searched without TRUE", 26, false, MIA_CHECKED, MIA_CHECKED, false,
         MIA_CHECKED, 0},
        {"the bar's own item is found either way", 7, false, MIA_DISABLED, MIA_DISABLED, true,
         MIA_DISABLED, MIA_DISABLED},
        {"value bits outside the mask change nothing", 40, true, MIA_CHECKED,
         MIA_CHECKED | MIA_DISABLED, true, 0xFFFF, MIA_CHECKED},
        {"style bits are never attributes", 41, true, MIS_SUBMENU | MIS_SEPARATOR,
         MIS_SUBMENU | MIS_SEPARATOR, true, 0xFFFF, 0},
        {"the query gives only the masked bits", 32, true, 0, 0, true, MIA_DISABLED, 0},
        {"an unknown identifier", 99, true, MIA_CHECKED, MIA_CHECKED, false, 0xFFFF, 0},
    };
    // The rows share one menu and run in order, so changes add up: the check set on 25 must still
    // be there after the loop. In the row for 26 the query does not search submenus either, so its
    // 0 means not found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(set(c.id, c.deep, c.mask, c.value), c.found);
        EXPECT_EQ(query(c.id, c.deep, c.query_mask), c.attributes);
    }
    // Style bits stay what they were: 41 is still an ordinary item and issues its command.
    EXPECT_EQ(query(25, true, MIA_CHECKED), MIA_CHECKED);
    // 24 lies between the two items that were changed and was never touched itself.
    EXPECT_EQ(query(24, true, MIA_CHECKED), 0);
}

TEST_F(MenuWindow, AttributeChangesRedrawOnlyTheShownItemThatChanged) {
    // Lower-case b has to match the B marked in "~Background", which is bar item 1.
    ASSERT_TRUE(WinSendMsg(m_menu, PMM_MNEMONIC, MPFROMSHORT('b'), MPVOID));
    settle();
    const HWND shown = pulldown();
    ASSERT_NE(shown, NULLHANDLE);
    // Both windows must start with nothing to redraw, or leftovers would mix with the areas
    // checked below.
    ASSERT_TRUE(valid(shown));
    ASSERT_TRUE(valid(m_menu));
    // It hangs from its bar item: the owner's lower-left corner is at (100, 100) on the
    // screen and the bar at the top of its 300 pixels.
    RECTL title{};
    WinSendMsg(m_menu, PMM_QUERYITEMRECT, MPFROM2SHORT(1, 0), MPFROMP(&title));
    const pm::win::Window* p = pm::win::manager().find(shown);
    const pm::win::Window* bar = pm::win::manager().find(m_menu);
    // The bar starts at the owner's left edge, so only the owner's 100 is added to the title's
    // position.
    EXPECT_EQ(p->x, 100 + title.xLeft);
    // The top edge of the pull-down, y + cy, meets the bottom edge of the bar.
    EXPECT_EQ(p->y + p->cy, 100 + bar->y);

    set(25, true, MIA_CHECKED, MIA_CHECKED);
    RECTL dark_blue{};
    // Item 25 has index 25 - 16 = 9 in its pull-down, and the message wants 1 + the index, so 10.
    WinSendMsg(m_menu, PMM_QUERYITEMRECT, MPFROM2SHORT(1, 10), MPFROMP(&dark_blue));
    // Read before settle(), since painting clears it. All four edges are compared, so a redraw of
    // the whole pull-down would fail.
    const RECTL changed = invalid(shown);
    EXPECT_EQ(changed.xLeft, dark_blue.xLeft);
    EXPECT_EQ(changed.yBottom, dark_blue.yBottom);
    EXPECT_EQ(changed.xRight, dark_blue.xRight);
    EXPECT_EQ(changed.yTop, dark_blue.yTop);
    EXPECT_TRUE(valid(m_menu));
    settle();

    set(25, true, MIA_CHECKED, MIA_CHECKED); // no change
    set(40, true, MIA_CHECKED, MIA_CHECKED); // in a submenu that is not shown
    EXPECT_TRUE(valid(shown));
    EXPECT_TRUE(valid(m_menu));

    set(7, false, MIA_DISABLED, MIA_DISABLED); // a bar item: the bar redraws it
    RECTL go{};
    WinSendMsg(m_menu, PMM_QUERYITEMRECT, MPFROM2SHORT(0, 0), MPFROMP(&go));
    // "Background" stands to the right of "Go", so a redraw that took in more of the bar would
    // reach beyond this edge.
    EXPECT_EQ(invalid(m_menu).xRight, go.xRight);
    EXPECT_TRUE(valid(shown));
}

TEST_F(MenuWindow, MenuModeTakesAndGivesBackFocusAndCapture) {
    // Gives the focus a known owner first, so that handing it back can be seen.
    WinSetFocus(HWND_DESKTOP, m_owner);
    ASSERT_TRUE(WinSendMsg(m_menu, PMM_STARTKEYMODE, MPVOID, MPVOID));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m_menu);
    EXPECT_EQ(pm::win::manager().capture(), m_menu);
    // Keyboard mode only selects the first bar item; no pull-down opens yet.
    EXPECT_EQ(pulldown(), NULLHANDLE);
    WinSendMsg(m_menu, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROM2SHORT(0, VK_ESC));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m_owner);
    EXPECT_EQ(pm::win::manager().capture(), NULLHANDLE);
    // The titles' mnemonics are G, B and F, so z matches none, and a refused mnemonic must not
    // take the focus.
    EXPECT_FALSE(WinSendMsg(m_menu, PMM_MNEMONIC, MPFROMSHORT('z'), MPVOID));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m_owner);
}

} // namespace
