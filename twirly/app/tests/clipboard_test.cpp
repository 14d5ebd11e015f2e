// The options dialog's entry fields and the host's selections: the cut, copy and paste keys,
// the double click that selects a field's text, and the middle click that pastes the primary
// selection, as a user meets them with another program holding or reading the text.
#include <gtest/gtest.h>

#include <string>

#include "model/twirly_model.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::driver::Key;
using pm::driver::Selection;
using pm::driver::SurfaceKind;

namespace {

constexpr USHORT cmdsrc_menu = 2;
constexpr std::uint8_t shift = pm::driver::mod_shift;
constexpr std::uint8_t ctrl = pm::driver::mod_ctrl;

constexpr Key letter(char c) {
    return static_cast<Key>(c);
}

HWND field(Session& s, USHORT id) {
    const auto dialogs = s.driver().visible_surfaces(SurfaceKind::dialog);
    if (dialogs.empty())
        return NULLHANDLE;
    return WinWindowFromID(pm::win::manager().top_level_of_surface(dialogs.front()), id);
}

std::string text_of(Session& s, USHORT id) {
    char buffer[64] = {};
    WinQueryWindowText(field(s, id), sizeof buffer, buffer);
    return buffer;
}

// The options dialog opens with the focus in the number field ("50", all of it selected).
void open_dialog(Session& s) {
    WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(IDM_NUMINC), MPFROM2SHORT(cmdsrc_menu, FALSE));
    s.driver().pointer_move(s.frame_surface(), 1, 1);
}

void close_all(Session& s) {
    s.driver().key_press(Key::escape);
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
}

struct SurfacePoint {
    SurfaceId surface;
    int x, y;
};

// A point of the field, given in window pixels from its left (from its right when negative),
// halfway up, where the host reports it.
SurfacePoint point_in_field(Session& s, USHORT id, int x) {
    const HWND hwnd = field(s, id);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    SurfacePoint p{s.driver().visible_surfaces(SurfaceKind::dialog).front(), 0, 0};
    s.window_to_surface(hwnd, x < 0 ? r.xRight + x : x, r.yTop / 2, p.x, p.y);
    return p;
}

struct KeyChord {
    Key key;
    std::uint8_t mods;
};

TEST(Clipboard, CopyKeysOfferTheSelectionAndPasteKeysTypeWhatTheClipboardHolds) {
    const struct {
        KeyChord copy, paste;
    } cases[] = {
        {{letter('c'), ctrl}, {letter('v'), ctrl}},
        {{Key::insert, ctrl}, {Key::insert, shift}},
    };
    for (const auto& c : cases) {
        reset_drawing_state();
        Session s;
        std::string offered, divisor;
        s.then(open_dialog);
        s.then([&](Session& s) {
            s.driver().key_press(c.copy.key, c.copy.mods);
            s.driver().key_press(Key::tab);
            s.driver().key_press(c.paste.key, c.paste.mods);
        });
        s.then([&](Session& s) {
            offered = s.driver().selection_text(Selection::clipboard);
            divisor = text_of(s, IDC_DIVISOR);
            close_all(s);
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(offered, "50") << "copied with key " << int(c.copy.key);
        EXPECT_EQ(divisor, "50") << "pasted with key " << int(c.paste.key)
                                 << " over the divisor's selected \"20\"";
    }
}

TEST(Clipboard, CutKeysOfferTheSelectionAndTakeItOut) {
    for (const KeyChord cut : {KeyChord{letter('x'), ctrl}, KeyChord{Key::del, shift}}) {
        reset_drawing_state();
        Session s;
        std::string offered, number;
        s.then(open_dialog);
        s.then([&](Session& s) { s.driver().key_press(cut.key, cut.mods); });
        s.then([&](Session& s) {
            offered = s.driver().selection_text(Selection::clipboard);
            number = text_of(s, IDC_NUMBER);
            close_all(s);
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(offered, "50") << "key " << int(cut.key);
        EXPECT_EQ(number, "") << "key " << int(cut.key);
    }
}

TEST(Clipboard, NothingSelectedLeavesTheClipboardAsItWas) {
    reset_drawing_state();
    Session s;
    std::string held, number;
    int offers = -1;
    s.driver().set_selection_text(Selection::clipboard, "kept");
    s.then(open_dialog);
    s.then([](Session& s) {
        s.driver().key_press(Key::end);
        s.driver().key_press(letter('c'), ctrl);
        s.driver().key_press(letter('x'), ctrl);
        s.driver().key_press(Key::del, shift);
    });
    s.then([&](Session& s) {
        held = s.driver().selection_text(Selection::clipboard);
        offers = s.driver().offer_count(Selection::clipboard);
        number = text_of(s, IDC_NUMBER);
        close_all(s);
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(held, "kept");
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(number, "50");
}

TEST(Clipboard, PastedTextIsFilteredAsTypedTextAndHeldToTheFieldsLimit) {
    const struct {
        const char* clipboard; // UTF-8, as another program offers it
        const char* field;     // code page 850, what the number field holds after the paste
    } cases[] = {
        {"7", "7"},
        {"123\n", "12"},  // the limit of two characters
        {"\t4\r\n", "4"}, // control characters are not typed
        {"\xE2\x82\xAC"
         "9",
         "9"}, // the euro sign has no place in the code page
        {"\xC3\xA9"
         "5",
         "\x82"
         "5"}, // e acute has one
        {"\xFF"
         "3",
         "3"},      // nor does a byte that is no UTF-8
        {"", "50"}, // an empty clipboard changes nothing
    };
    for (const auto& c : cases) {
        reset_drawing_state();
        Session s;
        std::string number;
        s.driver().set_selection_text(Selection::clipboard, c.clipboard);
        s.then(open_dialog);
        s.then([](Session& s) { s.driver().key_press(letter('v'), ctrl); });
        s.then([&](Session& s) {
            number = text_of(s, IDC_NUMBER);
            close_all(s);
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(number, c.field) << "pasting \"" << c.clipboard << "\"";
    }
}

TEST(Clipboard, KeysTypedWhileThePastedTextIsOnItsWayFollowIt) {
    reset_drawing_state();
    Session s;
    std::string number;
    s.driver().set_selection_text(Selection::clipboard, "7");
    s.then(open_dialog);
    s.then([](Session& s) {
        // The host's answer comes after these keys, as a display server's would.
        s.driver().key_press(letter('v'), ctrl);
        s.driver().type_text(U"3");
    });
    s.then([&](Session& s) {
        number = text_of(s, IDC_NUMBER);
        close_all(s);
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(number, "73") << "the 3 typed after the paste, not over the selection before it";
}

// A press at the end of the text places the caret there; a double click selects all of it,
// which Backspace then takes out. The host's clock tells a double click from two clicks.
TEST(Clipboard, ADoubleClickSelectsTheFieldsTextAndOffersItAsPrimary) {
    const struct {
        const char* how;
        int interval_ms; // between the presses; 0: two separate clicks
        const char* after_backspace;
        const char* primary;
    } cases[] = {
        {"double click", 200, "", "50"},
        {"presses too slow for one", 700, "5", ""},
        {"two separate clicks", 0, "5", ""},
    };
    for (const auto& c : cases) {
        reset_drawing_state();
        Session s;
        std::string number, primary;
        s.then(open_dialog);
        s.then([&](Session& s) {
            const SurfacePoint p = point_in_field(s, IDC_NUMBER, -3);
            if (c.interval_ms > 0) {
                s.driver().double_click(p.surface, p.x, p.y,
                                        static_cast<std::uint32_t>(c.interval_ms));
            } else {
                s.driver().click(p.surface, p.x, p.y);
                s.driver().click(p.surface, p.x, p.y);
            }
            s.driver().key_press(Key::backspace);
        });
        s.then([&](Session& s) {
            number = text_of(s, IDC_NUMBER);
            primary = s.driver().selection_text(Selection::primary);
            close_all(s);
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(number, c.after_backspace) << c.how;
        EXPECT_EQ(primary, c.primary) << c.how;
    }
}

TEST(Clipboard, SelectingByShiftKeysOffersPrimaryButTakingTheFocusDoesNot) {
    reset_drawing_state();
    Session s;
    int offers_on_opening = -1;
    std::string primary;
    s.then(open_dialog);
    s.then([&](Session& s) {
        offers_on_opening = s.driver().offer_count(Selection::primary);
        s.driver().key_press(Key::end);
        s.driver().key_press(Key::left, shift);
    });
    s.then([&](Session& s) {
        primary = s.driver().selection_text(Selection::primary);
        close_all(s);
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(offers_on_opening, 0);
    EXPECT_EQ(primary, "0");
}

TEST(Clipboard, AMiddleClickPastesThePrimarySelectionWhereThePointerIs) {
    reset_drawing_state();
    Session s;
    std::string number;
    s.driver().set_selection_text(Selection::primary, "7");
    s.driver().set_selection_text(Selection::clipboard, "1");
    s.then(open_dialog);
    s.then([](Session& s) {
        s.driver().key_press(Key::end);
        s.driver().key_press(Key::backspace);
        const SurfacePoint p = point_in_field(s, IDC_NUMBER, 1);
        s.driver().click(p.surface, p.x, p.y, 2);
    });
    s.then([&](Session& s) {
        number = text_of(s, IDC_NUMBER);
        close_all(s);
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(number, "75") << "the primary selection, before the 5 where the pointer was";
}

} // namespace
