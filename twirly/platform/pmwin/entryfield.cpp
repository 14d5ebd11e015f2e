// The entry field: one line of editable text with a caret and a selection, scrolled to keep
// the caret in view (ES_AUTOSCROLL), inside a thin sunken border and a margin (ES_MARGIN).
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "codepage850.h"
#include "pmwin/accessible_parts.h"
#include "pmwin/builtin_classes.h"
#include "pmwin/dialog.h"
#include "pmwin/dialog_paint.h"
#include "pmwin/entryfield_edit.h"
#include "res/cp850.h"

namespace pm::win {

namespace {

// One of these belongs to each field. WM_CREATE hands it to the window manager, which owns it from
// then on, and the functions below look it up again and check for null before using it.
struct EntryData : WindowExtra {
    EditBuffer buffer;
    LONG scroll = 0; // pixels of text scrolled out at the left
    // True from the press of button 1 until its release or a double click. Pointer moves change
    // the selection only while it is set.
    bool dragging = false;
};

// The part of the field the text shows in.
PixelBox text_area(HWND hwnd) {
    const Window* w = manager().find(hwnd);
    const theme::Metrics& m = theme::metrics();
    // Only the left and right sides are drawn in, so the area keeps the window's full height. A
    // line of 1 and a margin of 3 would take 4 pixels from each side.
    const LONG inset = w && (w->style & ES_MARGIN) ? m.line + m.field_margin : 0;
    PixelBox box = whole_window(hwnd);
    box.left += inset;
    box.right -= inset;
    return box;
}

// The width of the first n characters, measured without a paint in progress. An n beyond the end
// gives the width of the whole text.
LONG prefix_width(const EditBuffer& b, std::size_t n) {
    return measure_text(std::string_view(b.text()).substr(0, n));
}

// Moves the scroll no further than the caret needs. With room for 100 pixels, a text 250 wide and
// the caret at 180, a scroll of 0 becomes 81, which puts the caret in the last column, 99. If the
// text then shrinks to 120, the last step lowers the scroll to 21, so that the text's end stands
// at the right edge.
void keep_caret_visible(HWND hwnd, EntryData& data) {
    const Window* w = manager().find(hwnd);
    if (!w || !(w->style & ES_AUTOSCROLL)) {
        data.scroll = 0;
        return;
    }
    const PixelBox area = text_area(hwnd);
    // A field narrower than its margins would give zero or less. At least one pixel keeps room - 1
    // from going negative in the sums below.
    const LONG room = std::max<LONG>(1, area.right - area.left + 1);
    const LONG caret = prefix_width(data.buffer, data.buffer.caret());
    const LONG whole = prefix_width(data.buffer, data.buffer.text().size());
    if (caret - data.scroll > room - 1)
        data.scroll = caret - (room - 1);
    if (caret < data.scroll)
        data.scroll = caret;
    // No empty room at the right while text lies hidden at the left.
    data.scroll = std::max<LONG>(0, std::min(data.scroll, whole - (room - 1)));
}

// The character boundary nearest to a point of the window.
std::size_t boundary_at(HWND hwnd, const EntryData& data, LONG x) {
    // Undoes the shift that painting applies: text pixel 0 is drawn at the area's left edge less
    // the scroll.
    const LONG at = x - text_area(hwnd).left + data.scroll;
    std::size_t best = 0;
    LONG best_distance = std::abs(at);
    // Boundary 0 is the first candidate, and a later one must be strictly nearer, so a tie goes to
    // the left. With boundaries at 0, 8 and 16, a point at 11 gives 1. Points before the text give
    // 0 and points beyond it the text's end.
    for (std::size_t i = 1; i <= data.buffer.text().size(); ++i) {
        const LONG distance = std::abs(prefix_width(data.buffer, i) - at);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// To be called after the buffer changes. It copies the text to the window, whose own text would
// otherwise go stale, then corrects the scroll for the new caret, and only then asks for a
// repaint.
void changed(HWND hwnd, EntryData& data) {
    manager().set_text(hwnd, data.buffer.text());
    keep_caret_visible(hwnd, data);
    manager().invalidate(hwnd, nullptr);
}

void paint_entryfield(HWND hwnd) {
    WindowManager& wm = manager();
    const Window* w = wm.find(hwnd);
    EntryData* data = extra_of<EntryData>(hwnd);
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    const PixelBox box = whole_window(hwnd);
    fill_box(hps, box, theme::field_colour);
    // Without the window or its data only the background is drawn, but the painting that was begun
    // must still be ended below.
    if (w && data) {
        const EditBuffer& b = data->buffer;
        const PixelBox area = text_area(hwnd);
        const LONG border_width = theme::metrics().line;
        const LONG baseline = centred_baseline(hps, box.inset(border_width));
        FONTMETRICS m{};
        GpiQueryFontMetrics(hps, sizeof m, &m);
        const LONG origin = area.left - data->scroll;
        draw_text(hps, origin, baseline, b.text(), theme::text_colour);
        const bool focused = wm.focus() == hwnd;
        // The selected part is drawn a second time over the plain line, on its highlight. An
        // unfocused field keeps its selection in the buffer but does not show it.
        if (focused && b.has_selection()) {
            const LONG x0 = origin + text_width(hps, b.text().substr(0, b.selection_begin()));
            const LONG x1 = origin + text_width(hps, b.text().substr(0, b.selection_end()));
            // Both corners of a box are included, hence the - 1 at the right and the top. A
            // selection from x 8 up to 24 fills columns 8 to 23, and the next character keeps its
            // first column.
            fill_box(hps, {x0, baseline - m.lMaxDescender, x1 - 1, baseline + m.lMaxAscender - 1},
                     theme::highlight_colour);
            draw_text(hps, x0, baseline,
                      std::string_view(b.text()).substr(b.selection_begin(),
                                                        b.selection_end() - b.selection_begin()),
                      theme::highlight_text_colour);
        }
        // Text scrolled into the margins is covered again.
        fill_box(hps, {box.left, box.bottom, area.left - 1, box.top}, theme::field_colour);
        // The strips must follow the text and precede the caret and the border, which they would
        // otherwise paint over. Without ES_MARGIN the area is the whole box and both strips are
        // empty.
        fill_box(hps, {area.right + 1, box.bottom, box.right, box.top}, theme::field_colour);
        if (focused) {
            const LONG x = origin + text_width(hps, b.text().substr(0, b.caret()));
            fill_box(hps,
                     {x, std::max(box.bottom + border_width, baseline - m.lMaxDescender),
                      x + border_width - 1,
                      std::min(box.top - border_width, baseline + m.lMaxAscender - 1)},
                     theme::text_colour);
        }
        if (w->style & ES_MARGIN)
            bevel_box(hps, box, border_width, false);
    }
    WinEndPaint(hps);
}

// What the user selected becomes the primary selection, for a middle click to paste
// anywhere; a selection the field makes by itself (all of it, on taking the focus) does not.
void offer_selection(const EntryData& data) {
    // An empty selection offers nothing, so a plain click does not replace the primary selection.
    if (data.buffer.has_selection())
        manager().offer_text(driver::Selection::primary,
                             res::cp850_to_utf8(data.buffer.selected_text()));
}

// The characters of a selection's text that typing could give: those of the code page, and
// no control characters (a line break copied with the text falls away).
std::string typeable_text(std::string_view utf8) {
    std::string typeable;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::optional<char32_t> ch = res::decode_utf8(utf8, pos);
        if (!ch) {
            // A byte that does not decode is skipped by itself, so decoding resumes at the next
            // one and the loop is sure to end.
            ++pos;
            continue;
        }
        // The same conversion as the keyboard's typed characters take.
        const int byte = codepage::from_unicode(*ch);
        // The result is an int so that values outside the range, negative ones included, can be
        // dropped before the cast to a character.
        if (byte >= 0x20 && byte != 0x7F)
            typeable.push_back(static_cast<char>(byte));
    }
    return typeable;
}

enum class ClipboardKey { none, cut, copy, paste };

// Shift+Delete, Shift+Insert and Ctrl+Insert, and the desktops' Ctrl+X, Ctrl+C and Ctrl+V.
ClipboardKey clipboard_key_of(USHORT flags, USHORT ch, USHORT vk) {
    // The modifiers are compared as a whole, so an extra one spoils the match: Ctrl+Shift+V is not
    // a paste. Other flag bits are masked off first.
    const USHORT mods = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    if (flags & KC_VIRTUALKEY) {
        if (mods == KC_SHIFT && vk == VK_DELETE)
            return ClipboardKey::cut;
        if (mods == KC_SHIFT && vk == VK_INSERT)
            return ClipboardKey::paste;
        if (mods == KC_CTRL && vk == VK_INSERT)
            return ClipboardKey::copy;
        return ClipboardKey::none;
    }
    if (!(flags & KC_CHAR) || mods != KC_CTRL)
        return ClipboardKey::none;
    switch (ch) {
    case 'x':
    case 'X':
        return ClipboardKey::cut;
    case 'c':
    case 'C':
        return ClipboardKey::copy;
    case 'v':
    case 'V':
        return ClipboardKey::paste;
    default:
        return ClipboardKey::none;
    }
}

void act_on(HWND hwnd, EntryData& data, ClipboardKey key) {
    EditBuffer& b = data.buffer;
    switch (key) {
    case ClipboardKey::none:
        break;
    case ClipboardKey::cut:
    case ClipboardKey::copy:
        // With nothing selected the clipboard keeps what it holds.
        if (!b.has_selection())
            break;
        // The text is offered before the cut deletes it, because selected_text is only a view into
        // the buffer.
        manager().offer_text(driver::Selection::clipboard, res::cp850_to_utf8(b.selected_text()));
        if (key == ClipboardKey::cut) {
            b.key(EditKey::del, false);
            changed(hwnd, data);
        }
        break;
    case ClipboardKey::paste:
        // Nothing is inserted here. The text comes in with PMM_SELECTIONTEXT and goes to wherever
        // the caret and selection are at that moment.
        manager().request_text(hwnd, driver::Selection::clipboard);
        break;
    }
}

// The returned key counts only when `known` comes back true; for other keys the value is
// meaningless.
EditKey edit_key_of(USHORT vk, bool& known) {
    known = true;
    switch (vk) {
    case VK_LEFT:
        return EditKey::left;
    case VK_RIGHT:
        return EditKey::right;
    case VK_HOME:
        return EditKey::home;
    case VK_END:
        return EditKey::end;
    case VK_BACKSPACE:
        return EditKey::backspace;
    case VK_DELETE:
        return EditKey::del;
    default:
        known = false;
        return EditKey::left;
    }
}

MRESULT EXPENTRY entryfield_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    WindowManager& wm = manager();
    EntryData* data = extra_of<EntryData>(hwnd);
    switch (msg) {
    case WM_CREATE:
        if (const Window* w = wm.find(hwnd)) {
            auto created = std::make_unique<EntryData>();
            // The buffer cuts the text to its default limit of 32 characters, so the result is
            // written back to the window to keep the two alike. This has to happen before the
            // pointer is moved away.
            created->buffer.set_text(w->text);
            wm.set_text(hwnd, created->buffer.text());
            wm.set_extra(hwnd, std::move(created));
        }
        return nullptr;
    case WM_PAINT:
        paint_entryfield(hwnd);
        return nullptr;
    case WM_SIZE:
    case PMM_DENSITYCHANGED:
        // The scroll is in pixels of the text as it was drawn at the old size or density: the
        // caret is brought into view again as the text draws now.
        if (data) {
            data->scroll = 0;
            keep_caret_visible(hwnd, *data);
        }
        return nullptr;
    case WM_SETWINDOWTEXT:
        if (data) {
            data->buffer.set_text(static_cast<const char*>(PVOIDFROMMP(mp1)));
            changed(hwnd, *data);
        }
        return nullptr;
    case EM_SETTEXTLIMIT:
        if (!data)
            return MRFROMSHORT(FALSE);
        // A limit below the present length cuts the text at once, so the window's text and the
        // scroll must follow.
        data->buffer.set_limit(SHORT1FROMMP(mp1));
        changed(hwnd, *data);
        return MRFROMSHORT(TRUE);
    case WM_SETFOCUS:
        if (data && SHORT1FROMMP(mp2)) {
            note_focus(hwnd);
            // With everything selected, the first character typed replaces the old text.
            data->buffer.select_all();
        }
        if (const Window* top = wm.find(wm.top_level(hwnd)); top && data)
            wm.driver().focus_text_field(SHORT1FROMMP(mp2) ? top->surface : driver::no_surface,
                                         wm.device_rect(hwnd));
        // Needed on losing the focus too, since the caret and the highlight are drawn only in the
        // focused field.
        if (data)
            changed(hwnd, *data);
        return nullptr;
    case WM_CHAR: {
        const USHORT flags = SHORT1FROMMP(mp1);
        const USHORT ch = SHORT1FROMMP(mp2);
        if (!data || (flags & KC_KEYUP))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        // Tested ahead of the other keys: the Ctrl test below would pass Ctrl+C on, and
        // Shift+Delete would delete without filling the clipboard.
        if (const ClipboardKey key = clipboard_key_of(flags, ch, SHORT2FROMMP(mp2));
            key != ClipboardKey::none) {
            act_on(hwnd, *data, key);
            return MRFROMSHORT(TRUE);
        }
        if (flags & (KC_CTRL | KC_ALT))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if ((flags & KC_CHAR) && ch >= 0x20 && ch != 0x7F && ch <= 0xFF) {
            if (data->buffer.type(static_cast<char>(ch)))
                changed(hwnd, *data);
            // A character refused by the length limit still counts as handled and is not passed
            // on.
            return MRFROMSHORT(TRUE);
        }
        bool known = false;
        const EditKey key = edit_key_of(SHORT2FROMMP(mp2), known);
        if (!(flags & KC_VIRTUALKEY) || !known)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        data->buffer.key(key, (flags & KC_SHIFT) != 0);
        changed(hwnd, *data);
        if (flags & KC_SHIFT)
            offer_selection(*data);
        return MRFROMSHORT(TRUE);
    }
    case WM_BUTTON1DOWN:
        if (data) {
            // The focus comes first: gaining it selects the whole text within this call, and
            // placing the caret afterwards replaces that selection with the clicked position.
            wm.set_focus(hwnd);
            // The position is signed. While the pointer is captured it can lie left of the window,
            // where 0xFFFB has to be read as -5 and not as 65531.
            data->buffer.place(boundary_at(hwnd, *data, static_cast<SHORT>(SHORT1FROMMP(mp1))),
                               false);
            data->dragging = true;
            wm.set_capture(hwnd);
            changed(hwnd, *data);
        }
        return MRFROMSHORT(TRUE);
    case WM_MOUSEMOVE:
        if (data && data->dragging) {
            // Extending leaves the anchor where the button went down, so the selection can grow to
            // either side of it.
            data->buffer.place(boundary_at(hwnd, *data, static_cast<SHORT>(SHORT1FROMMP(mp1))),
                               true);
            changed(hwnd, *data);
        }
        return MRFROMSHORT(TRUE);
    case WM_BUTTON1UP:
        if (data && data->dragging) {
            data->buffer.place(boundary_at(hwnd, *data, static_cast<SHORT>(SHORT1FROMMP(mp1))),
                               true);
            data->dragging = false;
            wm.set_capture(NULLHANDLE);
            changed(hwnd, *data);
            offer_selection(*data);
        }
        return MRFROMSHORT(TRUE);
    case PMM_DOUBLECLICK:
        if (data) {
            // A press may have started a drag. Left running, its release would move the caret and
            // shrink the selection made here.
            if (data->dragging) {
                data->dragging = false;
                wm.set_capture(NULLHANDLE);
            }
            data->buffer.select_all();
            changed(hwnd, *data);
            offer_selection(*data);
        }
        return MRFROMSHORT(TRUE);
    case PMM_MIDDLEDOWN:
        // As on the desktops: the primary selection goes in where the pointer is.
        if (data) {
            wm.set_focus(hwnd);
            // Placing without extending drops any selection, including the one made by gaining the
            // focus, so the text is inserted and replaces nothing.
            data->buffer.place(boundary_at(hwnd, *data, static_cast<SHORT>(SHORT1FROMMP(mp1))),
                               false);
            changed(hwnd, *data);
            wm.request_text(hwnd, driver::Selection::primary);
        }
        return MRFROMSHORT(TRUE);
    case PMM_SELECTIONTEXT:
        // Text with nothing typeable in it, or with no room under the limit, leaves the field and
        // its selection as they were.
        if (data &&
            data->buffer.type_all(typeable_text(static_cast<const char*>(PVOIDFROMMP(mp1)))))
            changed(hwnd, *data);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

std::optional<std::size_t> entry_caret(HWND field) {
    const EntryData* data = extra_of<EntryData>(field);
    if (!data)
        return std::nullopt;
    return data->buffer.caret();
}

// Carries out an edit asked for from outside the keyboard and pointer by selecting its range and
// then using the same steps as typing and the clipboard keys. False means only that the window has
// no entry data; an edit cut short by the limit still returns true.
bool edit_entry_text(HWND field, const a11y::Adapter::TextEdit& edit) {
    EntryData* data = extra_of<EntryData>(field);
    if (!data)
        return false;
    EditBuffer& b = data->buffer;
    // A character of the field's code page is one byte of its text.
    const auto at = [&](int offset) {
        return static_cast<std::size_t>(
            std::clamp<int>(offset, 0, static_cast<int>(b.text().size())));
    };
    using Kind = a11y::Adapter::TextEdit::Kind;
    const std::size_t caret = b.caret(), anchor = b.anchor();
    b.place(at(edit.begin), false);
    // A paste has only a place, the range's beginning, so its end is ignored.
    if (edit.kind != Kind::paste)
        b.place(at(edit.end), true);
    switch (edit.kind) {
    case Kind::replace:
        // In "abcdef", replacing 1 to 3 with "X" gives "aXdef". A replacement with nothing
        // typeable in it deletes the range instead.
        if (const std::string typed = typeable_text(edit.text); !typed.empty())
            b.type_all(typed);
        else if (b.has_selection())
            b.key(EditKey::del, false);
        break;
    case Kind::cut:
        act_on(field, *data, ClipboardKey::cut);
        break;
    case Kind::copy:
        // Copying leaves the field as the user had it.
        act_on(field, *data, ClipboardKey::copy);
        // Anchor first, then caret, so that a selection made from right to left keeps its
        // direction.
        b.place(anchor, false);
        b.place(caret, true);
        break;
    case Kind::paste:
        act_on(field, *data, ClipboardKey::paste);
        break;
    }
    changed(field, *data);
    return true;
}

void register_entryfield_class(WindowManager& wm) {
    wm.register_class(entryfield_class, entryfield_proc, 0);
}

} // namespace pm::win
