// A second client of the display for the X11 driver's tests: it looks at the windows the
// driver made as a window manager or a desktop would, and plays the desktop's part (the
// resource database, a settings manager, the screen saver).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace pm::driver::testing {

class TestClient {
  public:
    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;
    bool connected() const { return m_connection != nullptr; }

    // The top-level window whose _NET_WM_NAME is `title`, or XCB_NONE.
    xcb_window_t window_named(const std::string& title);
    // The title of the window with the keyboard, empty when it is none with a title.
    std::string focused_title();

    // A property's items, 32-bit or 8-bit, and its type; empty when the window lacks it.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, const char* property);
    std::string text(xcb_window_t window, const char* property);
    xcb_atom_t type_of(xcb_window_t window, const char* property);
    xcb_atom_t atom(const char* name);
    bool override_redirect(xcb_window_t window);

    // RESOURCE_MANAGER on the root window; null deletes it.
    void set_resources(const char* text);

    // An XSETTINGS manager of the tests' own, announcing Xft/DPI as `dpi` (nothing when 0).
    void start_settings_manager(int dpi);
    void change_settings_dpi(int dpi);
    void stop_settings_manager();

    // The screen saver: false when the server has no MIT-SCREEN-SAVER.
    bool start_screen_saver_soon();
    bool screen_saver_on();
    void reset_screen_saver();

    // A window manager's _NET_WM_PING to the window; then, whether the answer has come back
    // to the root window (call until it has, giving the program its turns in between).
    void ping(xcb_window_t window, std::uint32_t time);
    bool pong_came(xcb_window_t window, std::uint32_t time);

    void sync();

  private:
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_settings_window = XCB_NONE;
};

// The bytes of an _XSETTINGS_SETTINGS property with one integer setting, Xft/DPI, in 1024ths.
std::vector<std::uint8_t> xsettings_with_dpi(std::int32_t dpi_1024ths, bool big_endian = false);

} // namespace pm::driver::testing
