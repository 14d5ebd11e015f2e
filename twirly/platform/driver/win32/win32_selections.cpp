// Selections: the clipboard as Windows keeps it (CF_UNICODETEXT, with CR LF line ends), put
// there whole when the program offers it, so that it stays after the program's windows have
// gone. Windows has no primary selection: the program keeps its own.
#include "driver/win32/win32_text.h"
#include "driver/win32/win32_state.h"

#include <cstring>

namespace pm::driver::win32 {

namespace {

// Another program may hold the clipboard open for a moment.
bool open_clipboard(HWND owner) {
    for (int attempt = 0; attempt < 5; ++attempt)
        if (OpenClipboard(owner))
            return true;
    return false;
}

std::wstring with_crlf(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            out += L'\r';
        out += text[i];
    }
    return out;
}

std::wstring without_cr(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
            out += text[i];
    return out;
}

} // namespace

void Win32Driver::offer_text(Selection selection, std::string_view utf8) {
    if (lost())
        return;
    if (selection == Selection::primary) {
        m_primary = utf8;
        return;
    }
    const std::wstring text = with_crlf(wide(utf8));
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return;
    if (void* to = GlobalLock(memory)) {
        std::memcpy(to, text.c_str(), bytes);
        GlobalUnlock(memory);
    }
    if (!open_clipboard(m_clipboard_window)) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    // The clipboard owns the memory once it has taken it.
    if (!SetClipboardData(CF_UNICODETEXT, memory))
        GlobalFree(memory);
    CloseClipboard();
}

void Win32Driver::request_text(Selection selection) {
    if (lost())
        return;
    Event answer{.type = EventType::selection_text, .selection = selection};
    if (selection == Selection::primary) {
        answer.detail = m_primary;
        push(answer);
        return;
    }
    if (open_clipboard(m_clipboard_window)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                const std::size_t limit = GlobalSize(data) / sizeof(wchar_t);
                answer.detail = utf8_of(without_cr(std::wstring_view(text, wcsnlen(text, limit))));
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    push(answer);
}

} // namespace pm::driver::win32
