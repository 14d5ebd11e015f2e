/*
 * Turns template bytes into menu and dialog trees, refusing input that breaks the format.
 * read_menu and read_dialog each run one Reader over the bytes: first the header, then the items,
 * then a check that nothing is left over. The Reader's position moves forward only, and its
 * reading methods return false once something is wrong, so calls are chained with && and the first
 * failure ends the parse with its message. That message reaches the caller's error string with a
 * prefix naming the kind of template.
 */
#include <cstring>

#include "pmstyle.h"
#include "res/template_format.h"

namespace pm::res {

namespace {

// Bounds-checked cursor over a template; every read that would pass the end fails and
// records where.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool u16(std::uint16_t& v, const char* what) {
        if (!need(2, what))
            return false;
        // Low byte first: 52 03 gives 0x52 | 0x0300 = 0x0352, which is 850.
        v = static_cast<std::uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool i16(std::int16_t& v, const char* what) {
        std::uint16_t u = 0;
        if (!u16(u, what))
            return false;
        // The bit pattern is kept, so 0xFFFD becomes -3.
        v = static_cast<std::int16_t>(u);
        return true;
    }
    bool u32(std::uint32_t& v, const char* what) {
        std::uint16_t lo = 0, hi = 0;
        if (!u16(lo, what) || !u16(hi, what))
            return false;
        v = lo | (std::uint32_t(hi) << 16);
        return true;
    }
    bool text(std::string& s) {
        std::uint16_t length = 0;
        if (!u16(length, "text length") || !need(length, "text"))
            return false;
        const auto* begin = reinterpret_cast<const char*>(m_bytes.data() + m_pos);
        // The length has already been checked against the remaining bytes, so the search stays
        // inside the template.
        if (std::memchr(begin, 0, length) != nullptr)
            return fail("text holds a zero byte");
        s.assign(begin, length);
        m_pos += length;
        return true;
    }
    bool header() {
        std::uint16_t size = 0, code_page = 0;
        if (!u16(size, "template size") || !u16(code_page, "code page"))
            return false;
        if (size != m_bytes.size())
            return fail("template size " + std::to_string(size) + " does not match its " +
                        std::to_string(m_bytes.size()) + " bytes");
        if (code_page != template_code_page)
            return fail("code page " + std::to_string(code_page) + " is not 850");
        return true;
    }
    bool at_end() {
        if (m_pos != m_bytes.size())
            return fail("bytes left over after the template");
        return true;
    }
    // Returns false so that a caller can record the message and leave in one return statement; the
    // offset is where the cursor stood.
    bool fail(const std::string& message) {
        m_error = message + " (offset " + std::to_string(m_pos) + ")";
        return false;
    }
    const std::string& error() const { return m_error; }

  private:
    bool need(std::size_t n, const char* what) {
        // m_pos never passes the size, so the subtraction cannot wrap below zero.
        if (m_bytes.size() - m_pos < n)
            return fail(std::string("template ends inside the ") + what);
        return true;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    std::string m_error;
};

bool read_items(Reader& r, std::vector<MenuItemTemplate>& items, int depth) {
    // Depth 1 is the menu bar and depth 8 is still read; the call for depth 9 fails before it
    // reads its count, which bounds the stack used.
    if (depth > max_menu_depth)
        return r.fail("menu nested too deeply");
    std::uint16_t count = 0;
    if (!r.u16(count, "item count"))
        return false;
    items.clear();
    for (std::uint16_t i = 0; i < count; ++i) {
        MenuItemTemplate item;
        if (!r.u16(item.style, "item style") || !r.u16(item.id, "item id"))
            return false;
        // A separator has not even a text length in the bytes, so reading one here would swallow
        // the next field.
        if (!(item.style & MIS_SEPARATOR) && !r.text(item.text))
            return false;
        if ((item.style & MIS_SUBMENU) && !read_items(r, item.submenu, depth + 1))
            return false;
        items.push_back(std::move(item));
    }
    return true;
}

} // namespace

bool read_menu(std::span<const std::uint8_t> bytes, MenuTemplate& out, std::string& error) {
    Reader r(bytes);
    const bool ok = r.header() && read_items(r, out.items, 1) && r.at_end();
    if (!ok)
        error = "menu template: " + r.error();
    return ok;
}

bool read_dialog(std::span<const std::uint8_t> bytes, DialogTemplate& out, std::string& error) {
    Reader r(bytes);
    std::uint16_t count = 0;
    bool ok = r.header() && r.u16(count, "item count");
    if (ok && count == 0)
        ok = r.fail("a dialog template has at least the dialog window");
    out.items.clear();
    // ok is part of the loop condition, so a failed item ends the loop and is not added.
    for (std::uint16_t i = 0; ok && i < count; ++i) {
        DialogItemTemplate item;
        ok = r.u16(item.class_index, "item class") && r.u32(item.style, "item style") &&
             r.i16(item.x, "item position") && r.i16(item.y, "item position") &&
             r.i16(item.cx, "item size") && r.i16(item.cy, "item size") &&
             r.u16(item.id, "item id") && r.text(item.text);
        if (ok && i == 0 && item.class_index != WC_DIALOG)
            ok = r.fail("the first item is not the dialog window");
        if (ok)
            out.items.push_back(std::move(item));
    }
    ok = ok && r.at_end();
    if (!ok)
        error = "dialog template: " + r.error();
    return ok;
}

} // namespace pm::res
