// The keyboard session the browser test plays, as a text file both sides read: one step a
// line, "name: key key ...", keys named as the browser's automation names them ("Alt+b",
// "Tab", "Enter", "Escape", "Backspace", "End", "0", "a"). Blank lines and lines starting
// with '#' are ignored.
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

struct SessionStep {
    std::string name;
    std::vector<KeyStroke> keys;
};

// The key a name stands for; Key::none when the name means nothing.
KeyStroke parse_key(const std::string& name);

// The steps of a session script; false with `error` ("line N: ...") on a bad line.
bool parse_session(const std::string& text, std::vector<SessionStep>& steps, std::string& error);

} // namespace twirly_web
