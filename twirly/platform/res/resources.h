// The program's resource table and the readers of the binary templates in it.
//
// Generated sources (from the resource compiler) register each template at static
// initialisation as (type, identifier) -> bytes; the window manager looks them up when it
// builds a menu bar or a dialog, and reads them into the trees below.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pm::res {

inline constexpr std::uint16_t rt_menu = 3;
inline constexpr std::uint16_t rt_dialog = 4;

// Registers a resource; the bytes must outlive the program (static data).
void register_resource(std::uint16_t type, std::uint16_t id, std::span<const std::uint8_t> bytes);
std::optional<std::span<const std::uint8_t>> find_resource(std::uint16_t type, std::uint16_t id);

struct MenuItemTemplate {
    std::uint16_t style = 0; // style and attribute bits together (MIS_*, MIA_*)
    std::uint16_t id = 0xFFFF;
    std::string text; // code page 850, tilde marks included; empty for a separator
    std::vector<MenuItemTemplate> submenu; // items of the submenu this item opens, if any
};

struct MenuTemplate {
    std::vector<MenuItemTemplate> items;
};

struct DialogItemTemplate {
    std::uint16_t class_index = 0; // WC_* class index (2 is the dialog window itself)
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0; // dialog units, lower-left origin, y upwards
    std::uint16_t id = 0xFFFF;
    std::string text; // code page 850
};

struct DialogTemplate {
    std::vector<DialogItemTemplate> items; // items[0] is the dialog window, the rest its children
};

// Read a binary template. A malformed template (any length, count or offset out of range)
// gives false with a message in `error` and leaves `out` unspecified.
bool read_menu(std::span<const std::uint8_t> bytes, MenuTemplate& out, std::string& error);
bool read_dialog(std::span<const std::uint8_t> bytes, DialogTemplate& out, std::string& error);

} // namespace pm::res
