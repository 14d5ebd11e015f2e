// The dialog manager's focus keys over a dialog of two groups: Tab goes from tab stop to tab
// stop, the arrows stay within their group, skipping what cannot take the focus; both wrap.
#include <gtest/gtest.h>

#include <memory>

#include "driver/headless/headless_driver.h"
#include "pmwin/builtin_classes.h"
#include "pmwin/dialog.h"

namespace pm::win {
namespace {

class DialogKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        use_driver(std::make_unique<driver::headless::HeadlessDriver>());
        m_hab = WinInitialize(0);
        auto button = [](USHORT id, ULONG style) {
            // All the items share one rectangle, so the order the tests expect can only come from
            // the list and the styles.
            return DialogItemSpec{button_class, "B", WS_VISIBLE | style, 0, 0, 20, 10, id};
        };
        // Group 1: buttons 1 to 3, with a label between 1 and 2; group 2: buttons 4 and 5.
        const std::vector<DialogItemSpec> items{
            button(1, WS_GROUP | WS_TABSTOP),
            {static_class, "label", WS_VISIBLE | SS_TEXT, 0, 0, 20, 10, 0xFFFF},
            button(2, 0),
            button(3, 0),
            button(4, WS_GROUP | WS_TABSTOP),
            button(5, WS_TABSTOP),
        };
        // The lambda holds its own copy of items and stays usable after SetUp's list is gone.
        m_dialog = create_dialog(
            NULLHANDLE, nullptr, FS_DLGBORDER, "",
            [items] {
                return DialogLayout{100, 100, items};
            },
            nullptr);
        ASSERT_NE(m_dialog, NULLHANDLE);
        WinShowWindow(m_dialog, TRUE);
        WinSetFocus(HWND_DESKTOP, item(1));
    }
    void TearDown() override {
        WinDestroyWindow(m_dialog);
        WinTerminate(m_hab);
    }

    HWND item(USHORT id) { return WinWindowFromID(m_dialog, id); }
    // The focus carries over from call to call, so the expectations of a test form one walk that
    // starts at item 1.
    USHORT focus_after(USHORT vk, USHORT flags = 0) {
        EXPECT_TRUE(dialog_key(m_dialog, KC_VIRTUALKEY | flags, 0, vk));
        return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
    }

    HAB m_hab = NULLHANDLE;
    HWND m_dialog = NULLHANDLE;
};

TEST_F(DialogKeys, TabVisitsTabStopsOnlyAndWraps) {
    // Buttons 2 and 3 lack WS_TABSTOP, so Tab goes from 1 straight to 4.
    EXPECT_EQ(focus_after(VK_TAB), 4);
    EXPECT_EQ(focus_after(VK_TAB), 5);
    EXPECT_EQ(focus_after(VK_TAB), 1);
    EXPECT_EQ(focus_after(VK_TAB, KC_SHIFT), 5);
    // VK_BACKTAB goes backwards without KC_SHIFT.
    EXPECT_EQ(focus_after(VK_BACKTAB), 4);
}

TEST_F(DialogKeys, ArrowsStayInTheGroupAndSkipTheLabel) {
    EXPECT_EQ(focus_after(VK_DOWN), 2);
    EXPECT_EQ(focus_after(VK_RIGHT), 3);
    EXPECT_EQ(focus_after(VK_DOWN), 1);
    EXPECT_EQ(focus_after(VK_UP), 3);
    WinEnableWindow(item(2), FALSE);
    // The focus was on 3: going back, 2 is disabled and the label cannot take it, which leaves 1.
    EXPECT_EQ(focus_after(VK_LEFT), 1) << "a disabled item is passed over";
}

TEST_F(DialogKeys, EnterPressesTheFocusedPushButtonAndOtherKeysAreLeft) {
    WinSetFocus(HWND_DESKTOP, item(4));
    // No item was created with a default style, so the answer has to follow the focus.
    EXPECT_EQ(default_button(m_dialog), item(4));
    EXPECT_FALSE(dialog_key(m_dialog, KC_VIRTUALKEY, 0, VK_F1));
    // The release of Tab must be left alone, or one keystroke would move the focus twice.
    EXPECT_FALSE(dialog_key(m_dialog, KC_VIRTUALKEY | KC_KEYUP, 0, VK_TAB));
}

} // namespace
} // namespace pm::win
