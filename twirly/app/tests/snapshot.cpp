// Plays a keyboard session on the headless driver and writes the main window as a PNG: the
// reference a real window must match after the same keys.
//
//   twirly_snapshot [--dpi N] [--own-decorations] OUT.png [KEY...]
//
// --dpi sets the desktop's density (96 without it). --own-decorations plays a host that leaves
// the main window's decoration to the program: it draws its own title bar and border.
// OUT.png is the main window; when a dialog or message box is open at the end, the newest one
// is written beside it as OUT.png.top.png.
// Each KEY is pressed when the program is idle, in xdotool's notation: a letter or digit,
// a key name (Return, Escape, Tab, BackSpace, Delete, Left, Right, Up, Down, Home, End, F1 to
// F12, space), optionally after modifiers (alt+, ctrl+, shift+), e.g. "alt+b" or "shift+Tab";
// "dpi=N" instead of a key changes the desktop's density to N while the program runs.
// Three words stand for what the host does instead: "size:WxH" (the frame resized to W by H
// pixels), "deactivate" (the user turns to another program) and "close-top" (the host's close
// of the newest dialog or message box). Or a click: "menu:N" on the Nth title of the menu bar,
// "menu:N:I" on the Ith item of its open pull-down, "outside" somewhere away from every window
// (from 0).
//
// Beside the pictures, OUT.png.spots tells a test where to click on a real window, in pixels
// of the main window: "title N X Y" for each title of the menu bar, "item I X Y" for each item
// of an open pull-down, and "popup X Y WIDTH HEIGHT" for the pull-down, whose picture is then
// OUT.png.popup.png; with its own decorations also "titlebar X Y" (the middle of the title
// bar) and "close X Y" (of the close control); with a dialog open, "control ID X Y" for each
// control of the newest one, in its own pixels.
// "control:ID" clicks the middle of that control of the newest dialog; "control-cancel:ID"
// presses it there and lets go away from every window (a touch the host took over).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/twirly_model.h"
#include "pmwin/menu.h"
#include "pmwin/window_manager.h"
#include "session.h"

using pm::driver::Key;
using pm::driver::SurfaceId;
using pm::driver::SurfaceKind;

namespace {

// Where the user points at a title of the menu bar (item < 0) or at an item of the open
// pull-down: the surface and the point in it.
bool menu_spot(twirly_test::Session& s, int bar, int item, SurfaceId& surface, int& x, int& y) {
    const auto popups = s.driver().visible_surfaces(SurfaceKind::popup);
    const HWND window = item < 0 ? s.menu()
                        : popups.size() == 1
                            ? pm::win::manager().top_level_of_surface(popups.front())
                            : NULLHANDLE;
    RECTL r{};
    if (window == NULLHANDLE ||
        !WinSendMsg(s.menu(), PMM_QUERYITEMRECT, MPFROM2SHORT(bar, item + 1), MPFROMP(&r)))
        return false;
    s.window_to_surface(window, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2, x, y);
    surface = item < 0 ? s.frame_surface() : popups.front();
    return true;
}

// The middle of the control `id` of the newest dialog, in that dialog's surface.
bool control_spot(twirly_test::Session& s, int id, SurfaceId& surface, int& x, int& y) {
    const auto dialogs = s.driver().visible_surfaces(SurfaceKind::dialog);
    if (dialogs.empty())
        return false;
    surface = dialogs.back();
    const HWND control =
        WinWindowFromID(pm::win::manager().top_level_of_surface(surface), static_cast<USHORT>(id));
    if (control == NULLHANDLE)
        return false;
    const pm::driver::Rect r = pm::win::manager().device_rect(control);
    x = r.x + r.width / 2;
    y = r.y + r.height / 2;
    return true;
}

// "menu:N" or "menu:N:I"; false for anything else.
bool parse_menu_click(const std::string& token, int& bar, int& item) {
    item = -1;
    return std::sscanf(token.c_str(), "menu:%d:%d", &bar, &item) >= 1 && bar >= 0;
}

bool write_spots(twirly_test::Session& s, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    const pm::driver::Rect frame = s.driver().surface(s.frame_surface()).spec.rect;
    SurfaceId surface;
    int x, y;
    for (const auto& [name, id] : {std::pair{"titlebar", FID_TITLEBAR}, {"close", FID_SYSMENU}})
        if (const HWND control = WinWindowFromID(s.frame(), id)) {
            RECTL r{};
            WinQueryWindowRect(control, &r);
            s.window_to_surface(control, r.xRight / 2, r.yTop / 2, x, y);
            std::fprintf(file, "%s %d %d\n", name, x, y);
        }
    for (int bar = 0; menu_spot(s, bar, -1, surface, x, y); ++bar)
        std::fprintf(file, "title %d %d %d\n", bar, x, y);
    const auto popups = s.driver().visible_surfaces(SurfaceKind::popup);
    if (popups.size() == 1) {
        const pm::driver::Rect popup = s.driver().surface(popups.front()).spec.rect;
        std::fprintf(file, "popup %d %d %d %d\n", popup.x - frame.x, popup.y - frame.y, popup.width,
                     popup.height);
        RECTL r{};
        int bar = 0;
        while (!WinSendMsg(s.menu(), PMM_QUERYITEMRECT, MPFROM2SHORT(bar, 1), MPFROMP(&r)) &&
               menu_spot(s, bar, -1, surface, x, y))
            ++bar;
        for (int item = 0; menu_spot(s, bar, item, surface, x, y); ++item)
            std::fprintf(file, "item %d %d %d\n", item, x + popup.x - frame.x,
                         y + popup.y - frame.y);
    }
    if (const auto dialogs = s.driver().visible_surfaces(SurfaceKind::dialog); !dialogs.empty())
        if (const pm::win::Window* dialog =
                pm::win::manager().find(pm::win::manager().top_level_of_surface(dialogs.back())))
            for (HWND child : dialog->children)
                if (const pm::win::Window* c = pm::win::manager().find(child);
                    c && c->id != 0xFFFF && control_spot(s, c->id, surface, x, y))
                    std::fprintf(file, "control %d %d %d\n", c->id, x, y);
    return std::fclose(file) == 0;
}

bool parse_control_click(const std::string& token, int& id, bool& cancelled) {
    char end = 0;
    cancelled = token.starts_with("control-cancel:");
    return std::sscanf(token.c_str(), cancelled ? "control-cancel:%d%c" : "control:%d%c", &id,
                       &end) == 1 &&
           id >= 0;
}

bool parse_key(std::string token, Key& key, std::uint8_t& mods) {
    static const std::map<std::string, Key> names = {
        {"Return", Key::enter},        {"Escape", Key::escape}, {"Tab", Key::tab},
        {"BackSpace", Key::backspace}, {"Delete", Key::del},    {"Left", Key::left},
        {"Right", Key::right},         {"Up", Key::up},         {"Down", Key::down},
        {"Home", Key::home},           {"End", Key::end},       {"space", Key::space},
    };
    mods = pm::driver::mod_none;
    for (;;) {
        const auto plus = token.find('+');
        if (plus == std::string::npos || plus + 1 == token.size())
            break;
        const std::string mod = token.substr(0, plus);
        if (mod == "alt")
            mods |= pm::driver::mod_alt;
        else if (mod == "ctrl")
            mods |= pm::driver::mod_ctrl;
        else if (mod == "shift")
            mods |= pm::driver::mod_shift;
        else
            return false;
        token = token.substr(plus + 1);
    }
    if (auto it = names.find(token); it != names.end()) {
        key = it->second;
        return true;
    }
    if (token.size() >= 2 && token[0] == 'F') {
        const int n = std::atoi(token.c_str() + 1);
        if (n < 1 || n > 12)
            return false;
        key = static_cast<Key>(static_cast<int>(Key::f1) + n - 1);
        return true;
    }
    if (token.size() == 1 &&
        ((token[0] >= 'a' && token[0] <= 'z') || (token[0] >= '0' && token[0] <= '9'))) {
        key = static_cast<Key>(token[0]);
        return true;
    }
    return false;
}

using HostAction = std::function<void(twirly_test::Session&)>;

HostAction parse_host_action(const std::string& token) {
    using twirly_test::Session;
    int width = 0, height = 0;
    char end = 0;
    if (std::sscanf(token.c_str(), "size:%dx%d%c", &width, &height, &end) == 2 && width > 0 &&
        height > 0)
        return [=](Session& s) { s.driver().host_resize(s.frame_surface(), width, height); };
    if (token == "deactivate")
        return [](Session& s) { s.driver().deactivate(); };
    if (token == "close-top")
        return [](Session& s) {
            const auto dialogs = s.driver().visible_surfaces(pm::driver::SurfaceKind::dialog);
            if (!dialogs.empty())
                s.driver().request_close(dialogs.back());
        };
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    int dpi = pm::driver::plain_dpi;
    bool own_decorations = false;
    for (;;) {
        if (argc > first + 1 && std::string(argv[first]) == "--dpi") {
            dpi = std::atoi(argv[first + 1]);
            first += 2;
        } else if (argc > first && std::string(argv[first]) == "--own-decorations") {
            own_decorations = true;
            ++first;
        } else {
            break;
        }
    }
    if (argc <= first || dpi <= 0) {
        std::fprintf(stderr, "usage: twirly_snapshot [--dpi N] [--own-decorations] OUT.png "
                             "[KEY...]\n");
        return 2;
    }
    const std::string out = argv[first];
    twirly_test::Session session;
    session.driver().set_dots_per_inch(dpi);
    if (own_decorations)
        session.driver().leave_decorations_to_program();
    for (int i = first + 1; i < argc; ++i) {
        const std::string token = argv[i];
        if (const auto host = parse_host_action(token)) {
            session.then(host);
            continue;
        }
        if (std::string(argv[i]).rfind("dpi=", 0) == 0) {
            const int changed = std::atoi(argv[i] + 4);
            if (changed <= 0) {
                std::fprintf(stderr, "twirly_snapshot: bad density \"%s\"\n", argv[i]);
                return 2;
            }
            session.then(
                [changed](twirly_test::Session& s) { s.driver().set_dots_per_inch(changed); });
            continue;
        }
        int bar, item;
        if (parse_menu_click(token, bar, item)) {
            session.then([bar, item, token](twirly_test::Session& s) {
                SurfaceId surface;
                int x, y;
                if (menu_spot(s, bar, item, surface, x, y))
                    s.driver().click(surface, x, y);
                else
                    std::fprintf(stderr, "twirly_snapshot: \"%s\" is not shown\n", token.c_str());
            });
            continue;
        }
        int id;
        if (bool cancelled; parse_control_click(token, id, cancelled)) {
            session.then([id, cancelled, token](twirly_test::Session& s) {
                SurfaceId surface;
                int x, y;
                if (!control_spot(s, id, surface, x, y)) {
                    std::fprintf(stderr, "twirly_snapshot: \"%s\" is not shown\n", token.c_str());
                } else if (cancelled) {
                    s.driver().pointer_down(surface, x, y);
                    s.driver().pointer_up(surface, -1, -1);
                } else {
                    s.driver().click(surface, x, y);
                }
            });
            continue;
        }
        if (token == "outside") {
            session.then([](twirly_test::Session& s) {
                const pm::driver::Rect frame = s.driver().surface(s.frame_surface()).spec.rect;
                s.driver().click(s.frame_surface(), -frame.x, -frame.y);
            });
            continue;
        }
        Key key;
        std::uint8_t mods;
        if (!parse_key(argv[i], key, mods)) {
            std::fprintf(stderr, "twirly_snapshot: unknown key \"%s\"\n", argv[i]);
            return 2;
        }
        session.then([key, mods](twirly_test::Session& s) { s.driver().key_press(key, mods); });
    }
    bool written = false;
    std::string error;
    session.then([&](twirly_test::Session& s) {
        written = s.driver().write_png(s.frame_surface(), out, error);
        const auto dialogs = s.driver().visible_surfaces(SurfaceKind::dialog);
        if (written && !dialogs.empty())
            written = s.driver().write_png(dialogs.back(), out + ".top.png", error);
        const auto popups = s.driver().visible_surfaces(SurfaceKind::popup);
        if (written && !popups.empty())
            written = s.driver().write_png(popups.back(), out + ".popup.png", error);
        if (written && !write_spots(s, out + ".spots")) {
            written = false;
            error = "cannot write " + out + ".spots";
        }
        // Whatever is open, the program ends when the script runs out of steps.
    });
    session.run();
    if (!written) {
        std::fprintf(stderr, "twirly_snapshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
