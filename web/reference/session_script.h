// The session the browser test plays, as a text file both sides read: one step a line,
// "name: action action ...". An action is a key named as the browser's automation names it
// ("Alt+b", "Tab", "Enter", "Escape", "Backspace", "End", "0", "a"), or "click(x,y)": a left
// click at that point of the frame (device pixels from its top-left corner). Blank lines and
// lines starting with '#' are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace twirly_web {

struct KeyStroke {
    pm::driver::Key key = pm::driver::Key::none;
    std::uint8_t mods = pm::driver::mod_none;
};

struct SessionAction {
    KeyStroke stroke; // a key press, when `click` and `blur` are false
    bool click = false;
    int x = 0, y = 0;
    bool blur = false; // the user turns to another window ("blur")
};

struct SessionStep {
    std::string name;
    std::vector<SessionAction> actions;
};

// The key a name stands for; Key::none when the name means nothing.
KeyStroke parse_key(const std::string& name);

// A "click(x,y)" action; false if `word` is not one.
bool parse_click(const std::string& word, SessionAction& action);

// The steps of a session script; false with `error` ("line N: ...") on a bad line.
bool parse_session(const std::string& text, std::vector<SessionStep>& steps, std::string& error);

} // namespace twirly_web
