// UTF-8, the driver interface's text, to and from UTF-16, Windows' own.
#pragma once

#include <string>
#include <string_view>

namespace pm::driver::win32 {

std::wstring wide(std::string_view utf8);
std::string utf8_of(std::wstring_view utf16);

} // namespace pm::driver::win32
