// The binary form of menu and dialog templates, shared by the resource compiler (writer) and
// the window manager (readers, resources.h).
//
// All numbers are little-endian. A text is a u16 byte count followed by that many bytes of
// code page 850, without a terminator and without zero bytes.
//
// Menu template:
//   u16 size          bytes in the whole template, this field included
//   u16 code_page     850
//   menu              the menu bar
// menu:
//   u16 count         number of items
//   item[count]
// item:
//   u16 style         MIS_* and MIA_* bits together
//   u16 id            0xFFFF for none
//   text              absent when style has MIS_SEPARATOR
//   menu              present only when style has MIS_SUBMENU: the submenu the item opens
//
// Dialog template:
//   u16 size          bytes in the whole template, this field included
//   u16 code_page     850
//   u16 count         number of items, at least 1
//   item[count]       item 0 is the dialog window (class WC_DIALOG), the rest its children
// item:
//   u16 class_index   WC_* class index
//   u32 style
//   i16 x, y, cx, cy  dialog units, lower-left corner, y upwards
//   u16 id            0xFFFF for none
//   text
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "res/resources.h"

namespace pm::res {

inline constexpr std::uint16_t template_code_page = 850;
inline constexpr std::size_t max_template_size = 0xFFFF;
// The menu bar is depth 1; a submenu of a submenu is depth 3. Bounds the readers' recursion.
inline constexpr int max_menu_depth = 8;

// Encode a template. Fails (with a message) when it does not fit the format: too large, nested
// too deeply, a text with a zero byte, or a dialog whose first item is not the dialog window.
bool write_menu(const MenuTemplate& menu, std::vector<std::uint8_t>& out, std::string& error);
bool write_dialog(const DialogTemplate& dialog, std::vector<std::uint8_t>& out, std::string& error);

} // namespace pm::res
