// The decimal texts of WinSetDlgItemShort and WinQueryDlgItemShort.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pmwin.h"

namespace pm::win {

// Reads a dialog item's text as a number. Only the bare decimal form reads, with nothing
// around it: the unsigned reading takes one or more digits 0-9 whose value is at most 65535
// (leading zeros allowed: "007" is 7) and gives its 16 bits; the signed reading takes the
// same with an optional single leading '-' and a value from -32768 to 32767. Everything else
// fails: the empty text, blanks anywhere, '+', a lone '-', any other character, and values out
// of range.
std::optional<SHORT> read_dialog_number(std::string_view text, bool is_signed);
// The text WinSetDlgItemShort shows: the value as unsigned or signed decimal.
std::string format_dialog_number(USHORT value, bool is_signed);

} // namespace pm::win
