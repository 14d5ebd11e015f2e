// What the driver makes of SDL's keys, modifiers and text, and its refusal to run without a
// display; none of it needs one.
#include "driver/sdl/sdl_driver.h"
#include "driver/sdl/sdl_keys.h"
#include "driver/sdl/utf8_decode.h"
#include "driver/sdl/x11_density.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace pm::driver::sdl {
namespace {

// Printable keys are expected as their own ASCII code, both sides of a modifier as one key, and
// keys without a counterpart as Key::none. The call passes no modifier state, so it relies on the
// default of translate_key's second argument.
TEST(SdlKeys, TranslatesEachKeyTheWindowManagerUses) {
    const struct {
        SDL_Keycode sdl;
        Key key;
    } cases[] = {
        {SDLK_a, Key('a')},
        {SDLK_z, Key('z')},
        {SDLK_0, Key('0')},
        {SDLK_9, Key('9')},
        {SDLK_MINUS, Key('-')},
        {SDLK_SLASH, Key('/')},
        {SDLK_BACKQUOTE, Key('`')},
        {SDLK_SPACE, Key::space},
        {SDLK_BACKSPACE, Key::backspace},
        {SDLK_TAB, Key::tab},
        {SDLK_RETURN, Key::enter},
        {SDLK_KP_ENTER, Key::enter},
        {SDLK_ESCAPE, Key::escape},
        {SDLK_F1, Key::f1},
        {SDLK_F10, Key::f10},
        {SDLK_F12, Key::f12},
        {SDLK_LEFT, Key::left},
        {SDLK_RIGHT, Key::right},
        {SDLK_UP, Key::up},
        {SDLK_DOWN, Key::down},
        {SDLK_HOME, Key::home},
        {SDLK_END, Key::end},
        {SDLK_PAGEUP, Key::page_up},
        {SDLK_PAGEDOWN, Key::page_down},
        {SDLK_INSERT, Key::insert},
        {SDLK_DELETE, Key::del},
        {SDLK_LSHIFT, Key::shift},
        {SDLK_RSHIFT, Key::shift},
        {SDLK_LCTRL, Key::ctrl},
        {SDLK_RCTRL, Key::ctrl},
        {SDLK_LALT, Key::alt},
        {SDLK_RALT, Key::alt},
        // Keys of no use above the driver.
        {SDLK_F13, Key::none},
        {SDLK_CAPSLOCK, Key::none},
        {SDLK_LGUI, Key::none},
        {0xE9, Key::none}, // a layout's non-ASCII key: it comes as text only
        {SDLK_UNKNOWN, Key::none},
    };
    // All rows share one test, so the message carries the keycode in hexadecimal to show which row
    // failed; EXPECT lets the remaining rows run.
    for (const auto& c : cases)
        EXPECT_EQ(translate_key(c.sdl), c.key) << "SDL keycode 0x" << std::hex << c.sdl;
}

// Each key is translated twice. With Num Lock off it must give the movement or editing key in the
// table; with it on it must give Key::none, since the key then types a character. The 5 gives
// Key::none either way.
TEST(SdlKeys, TheKeypadMovesWithNumLockOffAndTypesWithItOn) {
    const struct {
        SDL_Keycode sdl;
        Key key;
    } cases[] = {
        {SDLK_KP_8, Key::up},       {SDLK_KP_2, Key::down},      {SDLK_KP_4, Key::left},
        {SDLK_KP_6, Key::right},    {SDLK_KP_7, Key::home},      {SDLK_KP_1, Key::end},
        {SDLK_KP_9, Key::page_up},  {SDLK_KP_3, Key::page_down}, {SDLK_KP_0, Key::insert},
        {SDLK_KP_PERIOD, Key::del}, {SDLK_KP_5, Key::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(translate_key(c.sdl, KMOD_NONE), c.key) << "SDL keycode 0x" << std::hex << c.sdl;
        EXPECT_EQ(translate_key(c.sdl, KMOD_NUM), Key::none)
            << "SDL keycode 0x" << std::hex << c.sdl;
    }
    // Enter on the keypad types no digit, so Num Lock must not take it away.
    EXPECT_EQ(translate_key(SDLK_KP_ENTER, KMOD_NUM), Key::enter);
}

// Both Alt keys held together still give the single mod_alt bit, and Num Lock, Caps Lock and the
// GUI keys leave no bit at all.
TEST(SdlKeys, EitherSideOfAModifierCounts) {
    EXPECT_EQ(translate_mods(KMOD_NONE), mod_none);
    EXPECT_EQ(translate_mods(KMOD_LSHIFT), mod_shift);
    EXPECT_EQ(translate_mods(KMOD_RCTRL), mod_ctrl);
    EXPECT_EQ(translate_mods(KMOD_LALT | KMOD_RALT), mod_alt);
    EXPECT_EQ(translate_mods(KMOD_RSHIFT | KMOD_LCTRL | KMOD_RALT), mod_shift | mod_ctrl | mod_alt);
    EXPECT_EQ(translate_mods(KMOD_NUM | KMOD_CAPS | KMOD_GUI), mod_none);
}

// Text counts as a command when Ctrl or Alt is held and the character is still the pressed key's
// own, apart from case. So 'F' from the F key with Alt and Shift is a command, while '@' from the
// Q key with Alt is text, because the modifier produced another character. With Shift alone or no
// modifier it is always text here.
TEST(SdlKeys, TextTypedWithCtrlOrAltIsACommandUnlessTheModifierChangedIt) {
    const struct {
        char32_t ch;
        SDL_Keycode pressed;
        std::uint8_t mods;
        bool command;
    } cases[] = {
        {'f', SDLK_f, mod_alt, true},
        {'F', SDLK_f, mod_alt | mod_shift, true},
        {'7', SDLK_7, mod_alt, true},
        {'s', SDLK_s, mod_ctrl, true},
        {'f', SDLK_f, mod_none, false},
        {'F', SDLK_f, mod_shift, false},
        {'@', SDLK_q, mod_alt, false},    // AltGr+Q on a German layout
        {'{', SDLK_7, mod_alt, false},    // AltGr+7
        {0x20AC, SDLK_e, mod_alt, false}, // AltGr+E: the euro sign
        {'@', SDLK_2, mod_ctrl | mod_alt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_command_text(c.ch, c.pressed, c.mods), c.command)
            << "U+" << std::hex << unsigned(c.ch) << " after keycode 0x" << c.pressed;
}

// A rejected sequence uses up only its first byte, which explains the expected counts. For C0 AF,
// the C0 fails as overlong and the AF is then met alone as a stray continuation, giving two
// replacements. After C3 the '(' survives for the same reason.
TEST(Utf8Decode, DecodesEachCharacterAndReplacesMalformedBytes) {
    const struct {
        std::string utf8;
        std::vector<char32_t> chars;
    } cases[] = {
        {"", {}},
        {"aZ~", {'a', 'Z', '~'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"a\xC3\xA9\xE2\x82\xAC", {'a', 0xE9, 0x20AC}},
        {"\x80", {0xFFFD}},                                     // stray continuation
        {"\xC3", {0xFFFD}},                                     // cut short at the end
        {"\xC3(", {0xFFFD, '('}},                               // cut short by an ASCII byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                         // overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},             // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // past U+10FFFF
        {"\xFF", {0xFFFD}},
    };
    // The message gives the length and not the text, as several inputs are not valid UTF-8 and
    // would garble the report.
    for (const auto& c : cases)
        EXPECT_EQ(decode_utf8(c.utf8), c.chars) << "input of " << c.utf8.size() << " bytes";
}

// SDL would quietly run on an off-screen driver here; the driver must refuse instead, even
// when SDL_VIDEODRIVER asks for the off-screen one. A Wayland display is not SDL's to take
// (our own driver serves it).
TEST(SdlDriverWithoutDisplay, FailsWithAReason) {
    // DISPLAY is the only variable missing while the other two offer a way round it, so the exact
    // message shows that neither of them was taken up.
    unsetenv("DISPLAY");
    setenv("WAYLAND_DISPLAY", "wayland-65000", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    EXPECT_EQ(make_sdl_driver(error), nullptr);
    EXPECT_EQ(error, "DISPLAY is not set");
    unsetenv("WAYLAND_DISPLAY");

    // Now DISPLAY is set but names a server that cannot be reached, so the failure has to come
    // from trying to open it.
    setenv("DISPLAY", ":65000", 1);
    // Emptied so that the message from the first half cannot be mistaken for one from the second.
    error.clear();
    EXPECT_EQ(make_sdl_driver(error), nullptr);
    // Only the part naming the display is compared, which leaves the rest of the wording free to
    // change.
    EXPECT_NE(error.find("X11 display \":65000\""), std::string::npos) << error;
}

// The name must match exactly, case included, and wildcard entries such as "*dpi" do not count. A
// value must be a whole number or fraction with nothing after it and within range: 96.6 rounds to
// 97, while "192px" and 1e9 give no value. A malformed later line also cancels a good earlier one.
TEST(X11Density, XftDpiIsReadFromTheResourceDatabaseAsToolkitsReadIt) {
    const struct {
        const char* resources;
        // Empty means that no usable value was found; choosing a fallback is left to the caller.
        std::optional<int> dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xcursor.size:\t24\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120", 120},                  // no line end after the last line
        {"  Xft.dpi  :\t96.6\r\n", 97},         // spaces around the name, a fraction
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192}, // the later line holds
        {"Xft.dpi:\t192\nXft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xft.dpi:\t\n", std::nullopt},
        {"Xft.dpi:\t1e9\n", std::nullopt},
        {"Xft.dpi:\t192px\n", std::nullopt},
        {"Xft.dpix:\t192\nxft.dpi:\t192\n*dpi:\t192\n", std::nullopt},
        {"Xft.hinting:\t1\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xft_dpi_of(c.resources), c.dpi) << c.resources;
}

} // namespace
} // namespace pm::driver::sdl
