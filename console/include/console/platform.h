#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// What the console library needs of the system, the same on POSIX and on Windows: raw bytes in
// and out of the standard streams, untranslated (the dialogues' text-mode rules are their own),
// and the line end the programs write.
namespace console {

// CR LF on Windows, as its consoles and text files have it; LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view line_end = "\r\n";
#else
inline constexpr std::string_view line_end = "\n";
#endif

namespace platform {

// Streams are named by their POSIX numbers: 0 standard input, 1 standard output, 2 standard
// error, any other a descriptor of the C library (on Windows one of its descriptors, as _pipe
// or _open make). A negative number is a stream that is not there.
inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;

// Reads what is at hand, waiting for at least one byte; 0 at end of input, and also when the
// stream cannot be read.
std::size_t read(int stream, std::span<char> buffer);
// Writes some of data, waiting for room; 0 when the stream refuses it (closed, full, not
// there), which a caller takes as final.
std::size_t write(int stream, const char* data, std::size_t size);
// A closed pipe on standard output makes a write fail rather than end the program.
void keep_running_on_closed_pipes();

} // namespace platform

} // namespace console
