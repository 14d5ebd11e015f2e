// Plays a keyboard session on the headless driver and writes the main window as a PNG: the
// reference a real window must match after the same keys.
//
//   twirly_snapshot [--dpi N] OUT.png [KEY...]
//
// --dpi sets the desktop's density (96 without it).
// OUT.png is the main window; when a dialog or message box is open at the end, the newest one
// is written beside it as OUT.png.top.png.
// Each KEY is pressed when the program is idle, in xdotool's notation: a letter or digit,
// a key name (Return, Escape, Tab, BackSpace, Delete, Left, Right, Up, Down, Home, End, F1 to
// F12, space), optionally after modifiers (alt+, ctrl+, shift+), e.g. "alt+b" or "shift+Tab";
// "dpi=N" instead of a key changes the desktop's density to N while the program runs.
// Three words stand for what the host does instead: "size:WxH" (the frame resized to W by H
// pixels), "deactivate" (the user turns to another program) and "close-top" (the host's close
// of the newest dialog or message box).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/twirly_model.h"
#include "session.h"

using pm::driver::Key;

namespace {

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
    if (argc > 2 && std::string(argv[1]) == "--dpi") {
        dpi = std::atoi(argv[2]);
        first = 3;
    }
    if (argc <= first || dpi <= 0) {
        std::fprintf(stderr, "usage: twirly_snapshot [--dpi N] OUT.png [KEY...]\n");
        return 2;
    }
    const std::string out = argv[first];
    twirly_test::Session session;
    session.driver().set_dots_per_inch(dpi);
    for (int i = first + 1; i < argc; ++i) {
        if (const auto host = parse_host_action(argv[i])) {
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
        const auto dialogs = s.driver().visible_surfaces(pm::driver::SurfaceKind::dialog);
        if (written && !dialogs.empty())
            written = s.driver().write_png(dialogs.back(), out + ".top.png", error);
        // Whatever is open, the program ends when the script runs out of steps.
    });
    session.run();
    if (!written) {
        std::fprintf(stderr, "twirly_snapshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
