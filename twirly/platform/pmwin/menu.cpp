// The menu window class: the bar a frame shows, the pull-downs it opens as windows of their
// own, and menu mode, in which the bar holds the focus and the pointer capture and every key
// and pointer event steers the menu until an item is chosen or the menu is left.
#include <algorithm>

#include "pmgpi.h"
#include "pmgpi/device_mapping.h"
#include "pmgpi/text_metrics.h"
#include "pmwin/accessible_parts.h"
#include "pmwin/builtin_classes.h"
#include "pmwin/menu.h"
#include "pmwin/menu_layout.h"
#include "pmwin/menu_navigation.h"
#include "pmwin/menu_paint.h"

namespace pm::win {

namespace {

using menu::MenuItem;
using menu::MenuKey;
using menu::MenuState;

constexpr const char* pulldown_class = "#4.pulldown";

// Held as the menu window's extra data: WM_CREATE attaches it, and the pull-down's own procedure
// reaches it through its owner, the bar. The rectangles in `bar` and `pulldown_layout` run
// parallel to the item lists, so an index found by hit testing one can be used in the other.
struct MenuData : WindowExtra {
    menu::MenuItems items;
    menu::BarLayout bar;
    MenuState state;
    // The open pull-down: its window, its layout, and its lower-left corner in the bar's
    // coordinates (where pointer positions arrive while the bar holds the capture).
    HWND pulldown = NULLHANDLE;
    // Meaningful only while `state.open` is true; closing a pull-down leaves the old layout here
    // until the next one is opened.
    menu::PulldownLayout pulldown_layout;
    POINTL pulldown_origin{0, 0};
    HWND focus_before = NULLHANDLE; // gets the focus back when menu mode ends
    bool alt_alone = false;         // in menu mode, Alt went down and no other key since
    // Lets a drag along the bar move from title to title even when the title pressed first opened
    // no pull-down.
    bool button_down = false;
};

// The font's measures, for laying the menu out outside painting.
menu::TextMeasure text_measure() {
    // Without font metrics the measures fall back to zero, so a layout then consists of padding
    // alone.
    const FONTMETRICS metrics = gpi::font_metrics().value_or(FONTMETRICS{});
    return menu::TextMeasure{
        metrics.lMaxBaselineExt, metrics.lMaxDescender,
        [](std::string_view text) { return gpi::text_width(text).value_or(0); }};
}

// The bar's lower-left corner on the screen (window pixels, y upwards from the bottom).
POINTL bar_screen_origin(HWND bar) {
    WindowManager& wm = manager();
    const Window* top = wm.find(wm.top_level(bar));
    if (!top)
        return POINTL{0, 0};
    // `device_rect` counts from the top left of the surface with y downwards. Adding the surface's
    // place gives screen device coordinates, which are then flipped: a bar whose lower edge is 150
    // down a 600 pixel screen has its corner at y 450.
    const driver::Rect surface = wm.driver().surface_rect(top->surface);
    driver::Rect r = wm.device_rect(bar);
    r.x += surface.x;
    r.y += surface.y;
    const RECTL on_screen = to_window_rect(r, wm.driver().screen().height);
    return POINTL{on_screen.xLeft, on_screen.yBottom};
}

void invalidate_rect(HWND hwnd, const RECTL& r) {
    RECTL copy = r;
    manager().invalidate(hwnd, &copy);
}

// Expects `d.state` to hold the new state already, with `open` set and `bar` naming an item that
// opens a submenu. The layout comes first because placing the window needs its size.
void open_pulldown(HWND bar, MenuData& d) {
    const menu::MenuItems& items = d.items[d.state.bar].submenu;
    d.pulldown_layout = menu::layout_pulldown(items, text_measure());
    const LONG cx = d.pulldown_layout.cx, cy = d.pulldown_layout.cy;
    const driver::Rect screen = manager().driver().screen();
    const LONG screen_cx = screen.width;
    const POINTL origin = bar_screen_origin(bar);
    // Under the bar item, kept on the screen; above the item when there is no room below.
    // From a wrapped bar's upper row it hangs over the rows below, from the lowest row under
    // the line that parts the bar from the client.
    const RECTL& title = d.bar.items[d.state.bar];
    // In the layout the lowest row's `yBottom` equals the line's thickness. With 20 pixel rows and
    // a 1 pixel line, two rows have bottoms at 21 and 1: the upper title hangs from 21, the lower
    // one from 0, so that the line stays visible above the pull-down.
    const LONG hang = title.yBottom > theme::metrics().line ? title.yBottom : 0;
    LONG x = origin.x + title.xLeft;
    LONG y = origin.y + hang - cy;
    // On a screen 800 wide, a pull-down 150 wide wanted at 700 moves left to 650. The maximum is
    // taken last, so one wider than the screen still starts at its left edge.
    x = std::max<LONG>(0, std::min(x, screen_cx - cx));
    if (y < 0)
        y = origin.y + title.yTop;
    // Kept relative to the bar, so pointer positions convert by one subtraction. Below a title in
    // the lowest row the y part is negative: a pull-down 100 high gives -100, and a pointer at y
    // -30 is 70 above its lower edge.
    d.pulldown_origin = POINTL{x - origin.x, y - origin.y};
    // The title's own rectangle on the screen, in device coordinates, handed to the new popup
    // surface as its anchor.
    const driver::Rect anchor =
        manager().screen_device_rect(origin.x + title.xLeft, origin.y + title.yBottom,
                                     title.xRight - title.xLeft, title.yTop - title.yBottom);
    d.pulldown = manager().create_window({.class_name = pulldown_class,
                                          .style = WS_VISIBLE,
                                          .x = x,
                                          .y = y,
                                          .cx = cx,
                                          .cy = cy,
                                          .owner = bar,
                                          .kind = driver::SurfaceKind::popup,
                                          .anchor = anchor});
}

// The handle is cleared before the window is destroyed, so that code running during the
// destruction already finds no pull-down. Does nothing if none is open.
void close_pulldown(MenuData& d) {
    const HWND pulldown = d.pulldown;
    d.pulldown = NULLHANDLE;
    if (pulldown != NULLHANDLE)
        manager().destroy_window(pulldown);
}

// Every change of the menu's state goes through here: it opens and closes pull-downs,
// redraws what changed, and takes and gives back the focus and the capture as menu mode
// begins and ends.
void set_state(HWND bar, MenuData& d, const MenuState& next) {
    const MenuState old = d.state;
    // Callers pass the state they want without comparing first. Pointer moves within one item end
    // here and cause no repainting.
    if (old == next)
        return;
    // Menu mode is beginning. The focus is noted before the bar takes it below, and `alt_alone` is
    // cleared so that the release of an Alt pressed before menu mode began does not end it at
    // once.
    if (!old.active()) {
        d.focus_before = manager().focus();
        d.alt_alone = false;
    }
    // Stored before any window is touched: `open_pulldown` reads it, and a WM_SETFOCUS caused by
    // giving the focus back must find menu mode already off, or it would end it a second time.
    d.state = next;

    // Moving to another title closes the old pull-down here, which leaves `d.pulldown` null and so
    // makes the next test open the new one.
    if (old.open && (!next.open || next.bar != old.bar))
        close_pulldown(d);
    if (next.open && d.pulldown == NULLHANDLE) {
        open_pulldown(bar, d);
    } else if (next.open && next.item != old.item) {
        // The same pull-down stays open, so just the rows losing and gaining the highlight are
        // redrawn; -1 stands for no selection and has no rectangle.
        for (int i : {old.item, next.item})
            if (i >= 0)
                invalidate_rect(d.pulldown, d.pulldown_layout.items[i]);
    }
    if (old.bar != next.bar)
        for (int i : {old.bar, next.bar})
            if (i >= 0)
                invalidate_rect(bar, d.bar.items[i]);

    if (next.active() && !old.active()) {
        WinSetFocus(HWND_DESKTOP, bar);
        WinSetCapture(HWND_DESKTOP, bar);
    } else if (!next.active() && old.active()) {
        d.button_down = false;
        // A capture that has meanwhile gone to another window is left alone.
        if (manager().capture() == bar)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        // The focus is handed back only if the bar still has it; when menu mode ends because
        // another window took the focus, that window keeps it. If the window that had it before is
        // gone, the owner gets it.
        if (manager().focus() == bar) {
            const HWND back = manager().find(d.focus_before) ? d.focus_before
                                                             : WinQueryWindow(bar, QW_OWNER, FALSE);
            WinSetFocus(HWND_DESKTOP, back);
        }
    }
}

// Ends menu mode, then posts the command to the owner. The order matters: the focus is back in its
// place before the owner handles the command. The message is posted, not sent, so the owner acts
// on it after this call has returned.
void choose(HWND bar, MenuData& d, const MenuItem& item) {
    const USHORT id = item.id;
    const bool system = item.style & MIS_SYSCOMMAND;
    set_state(bar, d, MenuState{});
    WinPostMsg(WinQueryWindow(bar, QW_OWNER, FALSE), system ? WM_SYSCOMMAND : WM_COMMAND,
               MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

bool choosable(const MenuItem& item) {
    return item.is_command() && !item.is_disabled();
}

// The bar item as the pointer opens it: its pull-down shown, nothing in it selected yet.
MenuState pointer_open(const MenuData& d, int index) {
    // For a title without a submenu `open` stays false, as the invariant of MenuState demands;
    // such a title is just selected and is issued when the button is released on it.
    return MenuState{index, d.items[index].opens_submenu(), -1};
}

// Positions arrive in the bar's coordinates, even those over the pull-down, because the bar holds
// the capture. The point is tested against both layouts first, and then the state decides what the
// event means.
void on_pointer(HWND bar, MenuData& d, USHORT msg, POINTL p) {
    const int on_bar = menu::item_at(d.bar.items, p);
    bool in_pulldown = false;
    int on_item = -1;
    if (d.state.open) {
        const POINTL q{p.x - d.pulldown_origin.x, p.y - d.pulldown_origin.y};
        in_pulldown =
            q.x >= 0 && q.y >= 0 && q.x < d.pulldown_layout.cx && q.y < d.pulldown_layout.cy;
        on_item = menu::item_at(d.pulldown_layout.items, q);
        // A separator counts as no item, so it is neither highlighted nor chosen, though the point
        // still lies in the pull-down.
        if (on_item >= 0 && d.items[d.state.bar].submenu[on_item].is_separator())
            on_item = -1;
    }
    switch (msg) {
    case WM_BUTTON1DOWN:
        d.button_down = true;
        if (on_bar >= 0) {
            if (d.state.open && d.state.bar == on_bar)
                set_state(bar, d, MenuState{}); // a click on the open title closes it
            else
                set_state(bar, d, pointer_open(d, on_bar));
            // A click that closed the menu leaves the flag clear; one that opened or selected a
            // title leaves it set for a drag.
            d.button_down = d.state.active();
        } else if (in_pulldown) {
            // Pressing only selects; the item is issued on release, so the user can still slide
            // off it.
            set_state(bar, d, MenuState{d.state.bar, true, on_item});
        } else {
            // A press outside both the bar and the pull-down leaves menu mode.
            set_state(bar, d, MenuState{});
        }
        break;
    case WM_MOUSEMOVE:
        if (!d.state.active())
            break;
        // With just a title selected from the keyboard, a pointer passing over the bar changes
        // nothing. It switches titles once a pull-down is open or the button is held. Off both bar
        // and pull-down, the last selection stays.
        if (on_bar >= 0 && on_bar != d.state.bar && (d.state.open || d.button_down))
            set_state(bar, d, pointer_open(d, on_bar));
        else if (in_pulldown)
            set_state(bar, d, MenuState{d.state.bar, true, on_item});
        break;
    case WM_BUTTON1UP:
        d.button_down = false;
        if (!d.state.active())
            break;
        // A release on a disabled item, or on the title of an open pull-down, chooses nothing and
        // leaves the menu as it is; that is how a simple click on a title keeps its pull-down
        // open.
        if (in_pulldown && on_item >= 0) {
            const MenuItem& item = d.items[d.state.bar].submenu[on_item];
            if (choosable(item))
                choose(bar, d, item);
        } else if (on_bar >= 0 && on_bar == d.state.bar && choosable(d.items[on_bar])) {
            choose(bar, d, d.items[on_bar]);
        }
        break;
    }
}

// Translates a WM_CHAR into a menu key and returns false for keys the menu ignores. The virtual
// key is looked at first: one not listed is ignored even if the message also carries a character.
bool menu_key(MPARAM mp1, MPARAM mp2, MenuKey& key) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if (flags & KC_VIRTUALKEY) {
        switch (SHORT2FROMMP(mp2)) {
        case VK_LEFT:
            key = MenuKey::left;
            return true;
        case VK_RIGHT:
            key = MenuKey::right;
            return true;
        case VK_UP:
            key = MenuKey::up;
            return true;
        case VK_DOWN:
            key = MenuKey::down;
            return true;
        case VK_ENTER:
        case VK_NEWLINE:
            key = MenuKey::enter;
            return true;
        case VK_ESC:
            key = MenuKey::escape;
            return true;
        default:
            return false;
        }
    }
    if ((flags & KC_CHAR) && SHORT1FROMMP(mp2) != 0) {
        key = MenuKey::character;
        return true;
    }
    return false;
}

void on_char(HWND bar, MenuData& d, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    // Zero when the message carries no virtual key, so that the comparisons below fail for plain
    // characters.
    const USHORT vk = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
    if (flags & KC_KEYUP) {
        // Alt pressed and released alone leaves menu mode from the bar, as it entered it.
        // Not with a pull-down open: a host may report a held Alt as released and pressed
        // again when the pull-down's window appears, and Alt+mnemonic would close at once.
        if (vk == VK_ALT && d.alt_alone && !d.state.open)
            set_state(bar, d, MenuState{});
        // The release of another key clears the flag too, so Alt counts as alone only if nothing
        // came between its press and its release.
        d.alt_alone = false;
        return;
    }
    if (vk == VK_ALT) {
        d.alt_alone = true;
        return;
    }
    d.alt_alone = false;
    // F10 leaves menu mode from any state, also with a pull-down open, unlike a lone Alt.
    if (vk == VK_F10) {
        set_state(bar, d, MenuState{});
        return;
    }
    MenuKey key;
    if (!menu_key(mp1, mp2, key))
        return;
    const auto ch = static_cast<unsigned char>(SHORT1FROMMP(mp2));
    const menu::KeyOutcome outcome = menu::on_key(d.items, d.state, key, ch);
    // Nothing to issue: the key moved the selection, opened or closed a pull-down, or left menu
    // mode, and `set_state` carries that out.
    if (!outcome.chosen) {
        set_state(bar, d, outcome.state);
        return;
    }
    const MenuState& at = outcome.state;
    // `at.open` tells which list the chosen item is in; `at.item` is an index only when the
    // pull-down is open.
    choose(bar, d, at.open ? d.items[at.bar].submenu[at.item] : d.items[at.bar]);
}

// Answers FALSE only when no item has the identifier. The layouts are kept, since they depend on
// texts, separators and column breaks and not on the attribute bits.
MRESULT set_item_attr(HWND bar, MenuData& d, MPARAM mp1, MPARAM mp2) {
    MenuItem* item = menu::find_item(d.items, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != FALSE);
    if (!item)
        return MRFROMSHORT(FALSE);
    // Styles outside the attribute bits cannot be changed: a mask of 0xFFFF is cut to 0xF000. With
    // style 0x0001, mask 0x4000 and value 0x4000 the result is 0x4001; value 0 turns it back into
    // 0x0001.
    const USHORT mask = SHORT1FROMMP(mp2) & menu::attribute_bits;
    const USHORT style = static_cast<USHORT>((item->style & ~mask) | (SHORT2FROMMP(mp2) & mask));
    if (style == item->style)
        return MRFROMSHORT(TRUE);
    item->style = style;
    // `find_item` returns a pointer into one of the nested vectors. If it lies in the bar's own
    // vector, its distance from the start is the index of its rectangle.
    if (item >= d.items.data() && item < d.items.data() + d.items.size()) {
        invalidate_rect(bar, d.bar.items[item - d.items.data()]);
    } else if (d.state.open) {
        // An item of a submenu needs redrawing only if that submenu is the one shown; otherwise
        // the new style is used when it is next opened.
        const menu::MenuItems& shown = d.items[d.state.bar].submenu;
        if (item >= shown.data() && item < shown.data() + shown.size())
            invalidate_rect(d.pulldown, d.pulldown_layout.items[item - shown.data()]);
    }
    return MRFROMSHORT(TRUE);
}

// The coordinates travel as 16 bit halves and must be read as signed: under the capture, points
// below or left of the bar are negative, as 0xFFE2 for -30.
POINTL point_of(MPARAM mp1) {
    return POINTL{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

MRESULT EXPENTRY menu_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    // WinTerminate destroys the windows still left after the connection is gone.
    if (!connected())
        return nullptr;
    // Null until WM_CREATE has attached the data, which is why the cases below test it.
    MenuData* d = extra_of<MenuData>(hwnd);
    switch (msg) {
    case WM_CREATE: {
        auto data = std::make_unique<MenuData>();
        // Without a template the menu is created with no items.
        if (const auto* tmpl = static_cast<const res::MenuTemplate*>(PVOIDFROMMP(mp1)))
            data->items = menu::build_items(*tmpl);
        if (const Window* w = manager().find(hwnd)) {
            data->bar = menu::layout_bar(data->items, text_measure(), w->cx);
            manager().set_extra(hwnd, std::move(data));
        }
        return nullptr;
    }
    case WM_SIZE:
        if (d) {
            // Titles move between rows; an open pull-down would stand under a stale place.
            if (d->state.active())
                set_state(hwnd, *d, MenuState{});
            // The new width is the low half of `mp2`. Menu mode was ended first because
            // `set_state` still needs the old rectangles to invalidate.
            d->bar = menu::layout_bar(d->items, text_measure(), SHORT1FROMMP(mp2));
            manager().invalidate(hwnd, nullptr);
        }
        return nullptr;
    case WM_DESTROY:
        if (d) {
            // Done directly and not through `set_state`, which would also move the focus and the
            // capture on behalf of a window that is going away.
            close_pulldown(*d);
            d->state = MenuState{};
        }
        return nullptr;
    case PMM_QUERYHEIGHT:
        // Lays the bar out for the width asked about and keeps only the height; the layout in use
        // does not change.
        return MRFROMLONG(d ? menu::layout_bar(d->items, text_measure(), LONGFROMMP(mp1)).height
                            : 0);
    case PMM_DENSITYCHANGED:
        if (d) {
            // An open pull-down was laid out for the old density, so it is closed before the bar
            // is measured anew.
            set_state(hwnd, *d, MenuState{});
            if (const Window* w = manager().find(hwnd))
                d->bar = menu::layout_bar(d->items, text_measure(), w->cx);
            manager().invalidate(hwnd, nullptr);
        }
        return nullptr;
    case PMM_STARTKEYMODE:
        // With no items there is no first one to select, and the caller learns that menu mode did
        // not start.
        if (!d || d->items.empty())
            return MRFROMSHORT(FALSE);
        set_state(hwnd, *d, menu::key_mode_start(d->items));
        return MRFROMSHORT(TRUE);
    case PMM_MNEMONIC: {
        const int i =
            d ? menu::bar_mnemonic(d->items, static_cast<unsigned char>(SHORT1FROMMP(mp1))) : -1;
        if (i < 0)
            return MRFROMSHORT(FALSE);
        if (d->items[i].opens_submenu())
            set_state(hwnd, *d, menu::open_bar_item(d->items, i));
        else if (choosable(d->items[i]))
            choose(hwnd, *d, d->items[i]);
        // The key counts as used once a title has the mnemonic, even if that title is a disabled
        // command and nothing happens.
        return MRFROMSHORT(TRUE);
    }
    case PMM_QUERYITEMRECT: {
        // `sub` counts from 1, with 0 meaning the title itself: sub 3 is the pull-down's item with
        // index 2.
        const int index = SHORT1FROMMP(mp1), sub = SHORT2FROMMP(mp1);
        auto* rect = static_cast<RECTL*>(PVOIDFROMMP(mp2));
        if (!d || !rect || index >= static_cast<int>(d->items.size()))
            return MRFROMSHORT(FALSE);
        if (sub == 0) {
            *rect = d->bar.items[index];
            return MRFROMSHORT(TRUE);
        }
        // Items of a pull-down have a rectangle only while it is open, as it is laid out on
        // opening.
        if (!d->state.open || d->state.bar != index ||
            sub > static_cast<int>(d->pulldown_layout.items.size()))
            return MRFROMSHORT(FALSE);
        *rect = d->pulldown_layout.items[sub - 1];
        return MRFROMSHORT(TRUE);
    }
    case PMM_ENDMENUMODE:
        if (d)
            set_state(hwnd, *d, MenuState{});
        return nullptr;
    case MM_SETITEMATTR:
        return d ? set_item_attr(hwnd, *d, mp1, mp2) : MRFROMSHORT(FALSE);
    case MM_QUERYITEMATTR: {
        const MenuItem* item =
            d ? menu::find_item(d->items, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != FALSE) : nullptr;
        // Only attribute bits are reported, whatever the mask asks for; an unknown identifier
        // gives 0.
        return MRFROMSHORT(item ? item->style & SHORT1FROMMP(mp2) & menu::attribute_bits : 0);
    }
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
        if (d)
            on_pointer(hwnd, *d, msg, point_of(mp1));
        return MRFROMSHORT(TRUE);
    case WM_CHAR:
        // Outside menu mode, keys get the default handling.
        if (!d || !d->state.active())
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        on_char(hwnd, *d, mp1, mp2);
        return MRFROMSHORT(TRUE);
    case WM_SETFOCUS:
        // Someone else took the focus (a dialog, another window): menu mode ends.
        if (d && !SHORT1FROMMP(mp2) && d->state.active()) {
            // The focus has a new holder, so the window remembered from the start of menu mode
            // must not get it back.
            d->focus_before = NULLHANDLE;
            set_state(hwnd, *d, MenuState{});
        }
        return nullptr;
    case WM_PAINT: {
        // Begin and end are called even when there is no menu data, since beginning the paint is
        // what clears the invalid area.
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        if (d)
            menu::paint_bar(hps, r.xRight, d->items, d->bar, d->state);
        WinEndPaint(hps);
        return nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The pull-down keeps no data of its own and handles nothing but painting; pointer and key events
// go to the bar, which has the capture and the focus.
MRESULT EXPENTRY pulldown_proc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (!connected())
        return nullptr;
    const HWND bar = WinQueryWindow(hwnd, QW_OWNER, FALSE);
    MenuData* d = extra_of<MenuData>(bar);
    switch (msg) {
    case WM_PAINT: {
        const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        // True only for the window the bar currently records. One still being created, or already
        // being closed, is not drawn, since the layout and state may not belong to it.
        if (d && d->pulldown == hwnd)
            menu::paint_pulldown(hps, d->items[d->state.bar].submenu, d->pulldown_layout,
                                 d->state.item);
        WinEndPaint(hps);
        return nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

std::optional<MenuView> menu_view(HWND bar) {
    const MenuData* d = extra_of<MenuData>(bar);
    if (!d)
        return std::nullopt;
    return MenuView{d->items, d->state, d->bar, d->pulldown, d->pulldown_layout};
}

// Does from code what a click or key would: a negative `item` means the title itself, which is
// opened or issued. Returns false for indices out of range and for items that are disabled or
// cannot be chosen.
bool activate_menu_item(HWND bar, int title, int item) {
    MenuData* d = extra_of<MenuData>(bar);
    if (!d || title < 0 || title >= static_cast<int>(d->items.size()))
        return false;
    const MenuItem& bar_item = d->items[title];
    if (item < 0) {
        if (bar_item.opens_submenu() && !bar_item.is_disabled())
            set_state(bar, *d, menu::open_bar_item(d->items, title));
        else if (choosable(bar_item))
            choose(bar, *d, bar_item);
        else
            return false;
        return true;
    }
    if (item >= static_cast<int>(bar_item.submenu.size()) || !choosable(bar_item.submenu[item]))
        return false;
    // Works without the pull-down being open: if menu mode is off, ending it has no effect and the
    // command is simply posted.
    choose(bar, *d, bar_item.submenu[item]);
    return true;
}

// Moves the selection without issuing anything. Selecting a title while menu mode is off starts
// it, with the focus and capture that go with it.
bool select_menu_item(HWND bar, int title, int item) {
    MenuData* d = extra_of<MenuData>(bar);
    if (!d || title < 0 || title >= static_cast<int>(d->items.size()))
        return false;
    const MenuItem& bar_item = d->items[title];
    if (item < 0) {
        // With a pull-down open, the next title opens as Left and Right open it.
        set_state(bar, *d,
                  d->state.open ? menu::open_bar_item(d->items, title)
                                : MenuState{title, false, -1});
        return true;
    }
    // An item can be selected only in the pull-down already open under this title. Disabled items
    // are accepted, separators are not.
    if (!d->state.open || d->state.bar != title ||
        item >= static_cast<int>(bar_item.submenu.size()) || bar_item.submenu[item].is_separator())
        return false;
    set_state(bar, *d, MenuState{title, true, item});
    return true;
}

LONG menu_bar_height(const res::MenuTemplate& menu, LONG width) {
    // Uses the same building and layout steps as the window itself, so the answer agrees with
    // PMM_QUERYHEIGHT for the same width and font.
    return menu::layout_bar(menu::build_items(menu), text_measure(), width).height;
}

// Both classes are needed before a menu is used: `open_pulldown` creates its window by the second
// class name.
void register_menu_class(WindowManager& wm) {
    wm.register_class(menu_class, menu_proc, 0);
    wm.register_class(pulldown_class, pulldown_proc, 0);
}

} // namespace pm::win
