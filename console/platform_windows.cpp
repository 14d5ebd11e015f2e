#include "console/platform.h"

#include <algorithm>
#include <io.h>
#include <windows.h>

// The standard streams are used through their handles, with ReadFile and WriteFile: the bytes
// are the file's, pipe's or console's own (no text-mode translation, no Ctrl-Z handling of the
// C library), and a stream that is not there is a failed call rather than the C library's
// invalid-parameter handler, which ends the program.
namespace console::platform {

namespace {

HANDLE handle_of(int stream) {
    switch (stream) {
    case 0:
        return ::GetStdHandle(STD_INPUT_HANDLE);
    case 1:
        return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
        return ::GetStdHandle(STD_ERROR_HANDLE);
    default:
        return stream < 0 ? INVALID_HANDLE_VALUE
                          : reinterpret_cast<HANDLE>(::_get_osfhandle(stream));
    }
}

bool usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A console of older Windows moves each read and write through a small shared buffer and fails
// a call of much more than this; a file or a pipe takes the caller's whole size.
constexpr std::size_t console_limit = 16 * 1024;

DWORD call_size(HANDLE handle, std::size_t size) {
    const std::size_t limit = ::GetFileType(handle) == FILE_TYPE_CHAR ? console_limit : MAXDWORD;
    return static_cast<DWORD>(std::min(size, limit));
}

} // namespace

// A pipe whose writer has gone reports ERROR_BROKEN_PIPE: that ends the input, as any other
// failure does. A console hands over one typed line per read, with its CR LF; a line that
// begins with Ctrl-Z comes either as that byte, which the line reader takes as the end, or as
// an empty read, which is the end too.
std::size_t read(int stream, std::span<char> buffer) {
    const HANDLE handle = handle_of(stream);
    DWORD count = 0;
    if (!usable(handle) ||
        !::ReadFile(handle, buffer.data(), call_size(handle, buffer.size()), &count, nullptr)) {
        return 0;
    }
    return count;
}

std::size_t write(int stream, const char* data, std::size_t size) {
    const HANDLE handle = handle_of(stream);
    DWORD written = 0;
    if (!usable(handle) || !::WriteFile(handle, data, call_size(handle, size), &written, nullptr)) {
        return 0;
    }
    return written;
}

// Windows has no SIGPIPE: a write to a pipe with no reader fails with ERROR_NO_DATA.
void keep_running_on_closed_pipes() {}

} // namespace console::platform
