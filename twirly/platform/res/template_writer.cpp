/*
 * Encodes menu and dialog trees as template bytes, appending to the caller's vector through a
 * Writer that holds a reference to it. write_menu and write_dialog clear the vector, put down a
 * zero where the size belongs, then the code page and the items, and finish fills in the size once
 * the length is known. A tree that breaks the format's rules gives false and a message, and the
 * vector may then hold part of a template.
 */
#include "pmstyle.h"
#include "res/template_format.h"

namespace pm::res {

namespace {

class Writer {
  public:
    explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}

    void u16(std::uint16_t v) {
        m_out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        m_out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    bool text(const std::string& s, std::string& error) {
        if (s.find('\0') != std::string::npos) {
            error = "text holds a zero byte";
            return false;
        }
        // The length field is a u16, so 70000 bytes would otherwise be recorded as 4464.
        if (s.size() > max_template_size) {
            error = "text too long";
            return false;
        }
        u16(static_cast<std::uint16_t>(s.size()));
        m_out.insert(m_out.end(), s.begin(), s.end());
        return true;
    }
    // Overwrites the first two bytes, so the placeholder must already be written and the total
    // must fit in 16 bits, which finish checks first.
    void patch_size() {
        m_out[0] = static_cast<std::uint8_t>(m_out.size() & 0xFF);
        m_out[1] = static_cast<std::uint8_t>(m_out.size() >> 8);
    }

  private:
    std::vector<std::uint8_t>& m_out;
};

bool write_items(Writer& w, const std::vector<MenuItemTemplate>& items, int depth,
                 std::string& error) {
    if (depth > max_menu_depth) {
        error = "menu nested too deeply";
        return false;
    }
    if (items.size() > 0xFFFF) {
        error = "too many menu items";
        return false;
    }
    w.u16(static_cast<std::uint16_t>(items.size()));
    for (const auto& item : items) {
        w.u16(item.style);
        w.u16(item.id);
        // The reader decides from the style bits alone whether a text and a submenu follow, so a
        // tree that disagrees with its own bits is refused instead of losing data.
        if (item.style & MIS_SEPARATOR) {
            if (!item.text.empty()) {
                error = "a separator has no text";
                return false;
            }
        } else if (!w.text(item.text, error)) {
            return false;
        }
        if (item.style & MIS_SUBMENU) {
            if (!write_items(w, item.submenu, depth + 1, error))
                return false;
        } else if (!item.submenu.empty()) {
            error = "an item without MIS_SUBMENU has no submenu";
            return false;
        }
    }
    return true;
}

bool finish(Writer& w, std::vector<std::uint8_t>& out, std::string& error) {
    // Checked on the whole output, because texts that each fit can still add up to more than 65535
    // bytes.
    if (out.size() > max_template_size) {
        error = "template larger than " + std::to_string(max_template_size) + " bytes";
        return false;
    }
    w.patch_size();
    return true;
}

} // namespace

bool write_menu(const MenuTemplate& menu, std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    Writer w(out);
    w.u16(0);
    w.u16(template_code_page);
    if (!write_items(w, menu.items, 1, error))
        return false;
    return finish(w, out, error);
}

bool write_dialog(const DialogTemplate& dialog, std::vector<std::uint8_t>& out,
                  std::string& error) {
    out.clear();
    if (dialog.items.empty() || dialog.items[0].class_index != WC_DIALOG) {
        error = "a dialog template begins with the dialog window";
        return false;
    }
    if (dialog.items.size() > 0xFFFF) {
        error = "too many dialog items";
        return false;
    }
    Writer w(out);
    w.u16(0);
    w.u16(template_code_page);
    w.u16(static_cast<std::uint16_t>(dialog.items.size()));
    for (const auto& item : dialog.items) {
        w.u16(item.class_index);
        w.u32(item.style);
        // The cast keeps the two's complement bits: -3 is stored as 0xFFFD, low byte FD first, and
        // i16 in the reader restores it.
        w.u16(static_cast<std::uint16_t>(item.x));
        w.u16(static_cast<std::uint16_t>(item.y));
        w.u16(static_cast<std::uint16_t>(item.cx));
        w.u16(static_cast<std::uint16_t>(item.cy));
        w.u16(item.id);
        if (!w.text(item.text, error))
            return false;
    }
    return finish(w, out, error);
}

} // namespace pm::res
