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

// Consoles of older Windows refuse a single write of much more than this.
constexpr DWORD write_limit = 32 * 1024;

} // namespace

// A pipe whose writer has gone reports ERROR_BROKEN_PIPE, a console's Ctrl-C an empty read
// with ERROR_OPERATION_ABORTED: each ends the input, as any other failure does.
std::size_t read(int stream, std::span<char> buffer) {
    const HANDLE handle = handle_of(stream);
    DWORD count = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
    if (!usable(handle) || !::ReadFile(handle, buffer.data(), wanted, &count, nullptr)) {
        return 0;
    }
    return count;
}

std::size_t write(int stream, const char* data, std::size_t size) {
    const HANDLE handle = handle_of(stream);
    DWORD written = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, write_limit));
    if (!usable(handle) || !::WriteFile(handle, data, wanted, &written, nullptr)) {
        return 0;
    }
    return written;
}

// Windows has no SIGPIPE: a write to a pipe with no reader fails with ERROR_NO_DATA.
void keep_running_on_closed_pipes() {}

} // namespace console::platform
