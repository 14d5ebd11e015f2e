// The Win32 driver against Windows itself (run under Wine): its windows, pictures read back
// from the screen, and the messages Windows sends it turned into the driver's events.
#include "driver/win32/win32_driver.h"
#include "driver/win32/win32_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace pm::driver {
namespace {

using win32::key_of_virtual_key;

// Each test gets a new fixture and so its own driver, opened in SetUp and released with the
// fixture. Because only one driver may be open at a time, a driver kept beyond its test would make
// the next SetUp fail.
struct Win32Driver : ::testing::Test {
    void SetUp() override {
        std::string error;
        driver = make_win32_driver(error);
        ASSERT_TRUE(driver) << error;
    }

    // A shown surface with a picture: each pixel its kind's colour.
    SurfaceId shown(SurfaceKind kind, Rect rect, SurfaceId owner = no_surface,
                    const char* title = "win32 driver test") {
        SurfaceSpec spec;
        spec.kind = kind;
        spec.title = title;
        spec.rect = rect;
        spec.owner = owner;
        const SurfaceId id = driver->create_surface(spec);
        Framebuffer& fb = driver->framebuffer(id);
        // The same grey goes into every pixel whatever the kind. The picture test relies on it for
        // a pixel it leaves unpainted.
        for (std::uint32_t& p : fb.pixels)
            p = 0x808080;
        driver->present(id, {0, 0, fb.width, fb.height});
        driver->show_surface(id, true);
        return id;
    }

    // The window of the surface titled so.
    static HWND window_of(const wchar_t* title) { return FindWindowW(L"PmDriverSurface", title); }

    // The next event of `type`, the others read past; none within a second: nothing.
    std::optional<Event> next_of(EventType type) {
        // Polling against a deadline makes a missing event a failed check after a second instead
        // of a hang. Events read past are lost, so a test must ask for events in the order it
        // expects them.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        Event event;
        while (std::chrono::steady_clock::now() < end) {
            if (!driver->next_event(event, false)) {
                Sleep(5);
                continue;
            }
            if (event.type == type)
                return event;
        }
        return std::nullopt;
    }

    std::unique_ptr<Driver> driver;
};

TEST(Win32Keys, VirtualKeysAreTheDriversKeys) {
    // Letters arrive as upper-case virtual keys and become lower-case keys. Numpad 7 is the key
    // '7' here, while the keypad's plus has no key. The last two rows expect the characters on a
    // US keyboard's caps.
    const struct {
        WPARAM vk;
        Key key;
    } cases[] = {
        {'A', static_cast<Key>('a')},
        {'Z', static_cast<Key>('z')},
        {'0', static_cast<Key>('0')},
        {VK_NUMPAD7, static_cast<Key>('7')},
        {VK_F1, Key::f1},
        {VK_F12, Key::f12},
        {VK_RETURN, Key::enter},
        {VK_ESCAPE, Key::escape},
        {VK_BACK, Key::backspace},
        {VK_TAB, Key::tab},
        {VK_SPACE, Key::space},
        {VK_PRIOR, Key::page_up},
        {VK_NEXT, Key::page_down},
        {VK_DELETE, Key::del},
        {VK_LEFT, Key::left},
        {VK_DOWN, Key::down},
        {VK_SHIFT, Key::shift},
        {VK_RCONTROL, Key::ctrl},
        {VK_MENU, Key::alt},
        {VK_ADD, Key::none},
        {VK_OEM_MINUS, static_cast<Key>('-')},
        {VK_OEM_2, static_cast<Key>('/')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_of_virtual_key(c.vk, 0), c.key) << "virtual key " << c.vk;
}

TEST_F(Win32Driver, OneDriverAtATime) {
    std::string error;
    // SetUp already holds the one driver, so this second attempt must return null and put the
    // reason in the error text.
    EXPECT_FALSE(make_win32_driver(error));
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
}

TEST_F(Win32Driver, WindowsHaveTheSurfacesPlaceAndKind) {
    const SurfaceId frame = shown(SurfaceKind::frame, {200, 150, 320, 240});
    const SurfaceId dialog =
        shown(SurfaceKind::dialog, {260, 200, 120, 80}, frame, "win32 driver test dialog");
    const SurfaceId popup =
        shown(SurfaceKind::popup, {220, 170, 90, 60}, frame, "win32 driver test popup");
    (void)dialog;
    (void)popup;
    // The windows are looked up by title, so surfaces open together need different titles. With a
    // shared one FindWindowW could return either window.
    HWND f = window_of(L"win32 driver test"), d = window_of(L"win32 driver test dialog"),
         p = window_of(L"win32 driver test popup");
    ASSERT_TRUE(f && d && p);
    // The surface is the frame's client area, where it was asked to be.
    RECT client;
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height. Its
    // place on the screen has to come from ClientToScreen.
    GetClientRect(f, &client);
    POINT origin{0, 0};
    ClientToScreen(f, &origin);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(origin.x, 200);
    EXPECT_EQ(origin.y, 150);
    EXPECT_TRUE(GetWindowLongW(f, GWL_STYLE) & WS_CAPTION);
    // Dialogs and pull-downs: owned, undecorated; pull-downs never activated.
    EXPECT_EQ(GetWindow(d, GW_OWNER), f);
    EXPECT_EQ(GetWindow(p, GW_OWNER), f);
    EXPECT_FALSE(GetWindowLongW(d, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(GetWindowLongW(p, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongW(p, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    // The driver reports the client area too: the outer window starts further up and left because
    // of its caption and border.
    const Rect r = driver->surface_rect(frame);
    EXPECT_EQ(r.x, 200);
    EXPECT_EQ(r.y, 150);
}

// Rows top-down, 0x00RRGGBB: the corners and a part presented alone read back as painted.
TEST_F(Win32Driver, PicturesReachTheWindowTheRightWayUp) {
    const SurfaceId id = shown(SurfaceKind::popup, {50, 60, 64, 48});
    Framebuffer& fb = driver->framebuffer(id);
    // A different colour in each corner shows up a flipped or mirrored picture: upside down, the
    // red of row 0 would be read at row 47. The three unequal bytes of 0x123456 also show up
    // swapped channels.
    fb.at(0, 0) = 0xFF0000;
    fb.at(63, 0) = 0x00FF00;
    fb.at(0, 47) = 0x0000FF;
    fb.at(63, 47) = 0x123456;
    driver->present(id, {0, 0, 64, 48});
    // One pixel is changed and presented alone. If the part were taken from the wrong end of the
    // picture, row 30 would be fetched from row 17 (47 - 30), which is still grey.
    fb.at(20, 30) = 0xFFFF00;
    driver->present(id, {20, 30, 1, 1});
    HWND w = window_of(L"win32 driver test");
    ASSERT_TRUE(w);
    HDC dc = GetDC(w);
    // COLORREF keeps red in its lowest byte, the reverse of the framebuffer, so the channels are
    // put together again as 0x00RRGGBB before comparing.
    const auto rgb = [&](int x, int y) {
        const COLORREF c = GetPixel(dc, x, y);
        return static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
    };
    EXPECT_EQ(rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(rgb(63, 0), 0x00FF00u);
    EXPECT_EQ(rgb(0, 47), 0x0000FFu);
    EXPECT_EQ(rgb(63, 47), 0x123456u);
    EXPECT_EQ(rgb(20, 30), 0xFFFF00u);
    // The neighbour is still grey, so presenting a part did not spill beyond its rectangle.
    EXPECT_EQ(rgb(21, 30), 0x808080u);
    ReleaseDC(w, dc);
}

// A move to a monitor of another density: the density, then Windows' suggested place and
// size for a frame as its own move and resize; a dialog's size stays the program's.
TEST_F(Win32Driver, DpiChangedGivesTheDensityAndTheSuggestedRectangle) {
    const SurfaceId frame = shown(SurfaceKind::frame, {200, 150, 320, 240});
    const SurfaceId dialog =
        shown(SurfaceKind::dialog, {260, 200, 120, 80}, frame, "win32 driver test dialog");
    HWND f = window_of(L"win32 driver test"), d = window_of(L"win32 driver test dialog");
    ASSERT_TRUE(f && d);
    // Empties the queue of what creating and showing the windows caused, so that the events read
    // below come from the density change.
    while (driver->next_event(*std::make_unique<Event>(), false)) {
    }
    // This is the wanted client area, 480 by 360, or 320 by 240 grown by 144/96. WM_DPICHANGED
    // carries an outer window rectangle, so the caption and borders are added before it is sent.
    RECT suggested{100, 80, 580, 440};
    AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongW(f, GWL_STYLE)), FALSE, 0);
    // SendMessageW returns only after the window has handled the message, so the pointer to the
    // local rectangle stays valid throughout.
    SendMessageW(f, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    const auto density = next_of(EventType::density);
    ASSERT_TRUE(density);
    EXPECT_EQ(density->surface, frame);
    EXPECT_EQ(density->dpi, 144);
    EXPECT_EQ(driver->dots_per_inch(frame), 144);
    // Asked for after the density on purpose: had the resize been queued first, the search for the
    // density would have read past it and this one would fail.
    const auto resized = next_of(EventType::resized);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->width, 480);
    EXPECT_EQ(resized->height, 360);
    EXPECT_TRUE(next_of(EventType::exposed));
    const Rect r = driver->surface_rect(frame);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 80);
    EXPECT_EQ(driver->framebuffer(frame).width, 480);

    RECT dialog_rect{};
    GetWindowRect(d, &dialog_rect);
    // A size far from the dialog's 120 by 80, so that adopting the suggestion could not go
    // unnoticed.
    RECT elsewhere{0, 0, 400, 400};
    SendMessageW(d, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&elsewhere));
    const auto dialog_density = next_of(EventType::density);
    ASSERT_TRUE(dialog_density);
    EXPECT_EQ(dialog_density->surface, dialog);
    EXPECT_FALSE(next_of(EventType::resized));
    RECT after{};
    GetWindowRect(d, &after);
    EXPECT_EQ(after.right - after.left, dialog_rect.right - dialog_rect.left);
}

TEST_F(Win32Driver, CloseRequestsComeForFramesAndDialogsAlone) {
    const SurfaceId frame = shown(SurfaceKind::frame, {200, 150, 320, 240});
    shown(SurfaceKind::popup, {220, 170, 90, 60}, frame, "win32 driver test popup");
    PostMessageW(window_of(L"win32 driver test popup"), WM_CLOSE, 0, 0);
    // Proving that no event comes takes the full second of next_of.
    EXPECT_FALSE(next_of(EventType::close_request));
    PostMessageW(window_of(L"win32 driver test"), WM_CLOSE, 0, 0);
    const auto close = next_of(EventType::close_request);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->surface, frame);
    // Closing is only a request to the program: the window must still exist after the event has
    // been delivered.
    EXPECT_TRUE(IsWindow(window_of(L"win32 driver test")));
}

TEST_F(Win32Driver, CharactersOutsideTheBasicPlaneAndControlCharacters) {
    const SurfaceId frame = shown(SurfaceKind::frame, {200, 150, 320, 240});
    HWND f = window_of(L"win32 driver test");
    PostMessageW(f, WM_CHAR, 0x01, 0); // Ctrl+A: no text
    // WM_CHAR brings one UTF-16 unit at a time, so the driver has to keep the first half until the
    // second arrives: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    PostMessageW(f, WM_CHAR, 0xD83D, 0);
    PostMessageW(f, WM_CHAR, 0xDE00, 0);
    PostMessageW(f, WM_CHAR, L'\u00E9', 0);
    // The first text event is already the joined character, so neither the control character nor
    // the lone first half produced one.
    const auto first = next_of(EventType::text);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ch, U'\U0001F600');
    EXPECT_EQ(first->surface, frame);
    const auto second = next_of(EventType::text);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->ch, U'\u00E9');
}

TEST_F(Win32Driver, HeldKeysRepeat) {
    shown(SurfaceKind::frame, {200, 150, 320, 240});
    HWND f = window_of(L"win32 driver test");
    PostMessageW(f, WM_KEYDOWN, 'Q', 0x00100001);
    // Bit 30 says that the key was already down, which is what sets a repeat apart from the first
    // press. The release below has bit 31 set as well.
    PostMessageW(f, WM_KEYDOWN, 'Q', 0x40100001);
    PostMessageW(f, WM_KEYUP, 'Q', static_cast<LPARAM>(0xC0100001u));
    const auto press = next_of(EventType::key_down);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->key, static_cast<Key>('q'));
    EXPECT_FALSE(press->repeat);
    const auto repeat = next_of(EventType::key_down);
    ASSERT_TRUE(repeat);
    EXPECT_TRUE(repeat->repeat);
    EXPECT_TRUE(next_of(EventType::key_up));
}

// The wait ends for a timer of the watches, whose callback has run by then.
TEST_F(Win32Driver, TheWaitWakesForTheWatchesTimers) {
    int rang = 0;
    driver->watches().add_timer(std::chrono::milliseconds(30), true, [&] { ++rang; });
    Event event;
    ASSERT_TRUE(driver->next_event(event, true));
    // Other events may end the wait first, so the loop goes on until the timer's own wake-up
    // comes.
    while (event.type != EventType::woken)
        ASSERT_TRUE(driver->next_event(event, true));
    // At least one, since the timer may have fired again before the event was read.
    EXPECT_GE(rang, 1);
}

TEST_F(Win32Driver, ClipboardTextGoesThereAndBackWithItsLines) {
    driver->offer_text(Selection::clipboard, "caf\xC3\xA9\nline");
    driver->request_text(Selection::clipboard);
    const auto answer = next_of(EventType::selection_text);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->detail, "caf\xC3\xA9\nline");
    // Windows keeps it with CR LF line ends, as its programs expect.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard owns this memory: it is locked to be read and unlocked afterwards but not
    // freed, and the text is compared before the clipboard is closed.
    const auto* text = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    ASSERT_TRUE(text);
    EXPECT_EQ(std::wstring(text), L"caf\u00E9\r\nline");
    GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
    CloseClipboard();
    // The primary selection is the program's own.
    driver->offer_text(Selection::primary, "chosen");
    driver->request_text(Selection::primary);
    // The answer must name the primary selection and hold its own text, not the clipboard's lines
    // from above.
    const auto primary = next_of(EventType::selection_text);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->selection, Selection::primary);
    EXPECT_EQ(primary->detail, "chosen");
}

// A window destroyed behind the driver's back ends the display, once.
TEST_F(Win32Driver, AWindowDestroyedByAnotherIsTheDisplayLost) {
    shown(SurfaceKind::frame, {200, 150, 320, 240});
    // Goes straight to Windows instead of through destroy_surface, so the driver has not asked for
    // this window to go.
    DestroyWindow(window_of(L"win32 driver test"));
    Event event;
    // Read directly, without next_of, because the loss must be the very next event, with nothing
    // from showing the window before it and nothing after it.
    ASSERT_TRUE(driver->next_event(event, false));
    EXPECT_EQ(event.type, EventType::display_lost);
    EXPECT_FALSE(driver->next_event(event, false));
}

} // namespace
} // namespace pm::driver
