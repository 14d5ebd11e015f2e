// The accessibility tree built from the windows and the menus' own state, and its changes
// handed to the adapter once per loop turn.
#include <cctype>

#include "pmgpi/device_mapping.h"
#include "pmwin/accessible_parts.h"
#include "pmwin/builtin_classes.h"
#include "pmwin/dialog.h"
#include "pmwin/frame_decorations.h"
#include "pmwin/window_manager.h"
#include "res/cp850.h"

// AT-SPI is the desktop's on X11 and Wayland, the page's mirror the browser's; Windows' screen
// readers speak UI Automation, for which the window manager has no adapter.
#if defined(__EMSCRIPTEN__)
#include "a11y/web_adapter.h"
#elif !defined(_WIN32)
// Selects the branch of seek_accessibility that loads the adapter as a shared module.
#define PM_ATSPI_MODULE 1
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "a11y/atspi_module.h"
#include "a11y/session_bus.h"
#endif

namespace pm::win {

namespace {

using a11y::Node;
using a11y::NodeId;
using a11y::Role;
namespace st = a11y::state;

constexpr NodeId application_node = 1;

// Menu items have no windows: they are numbered within their bar's window.
NodeId menu_item_node(HWND bar, int bar_index, int pulldown_index) {
    // The bar's handle takes the upper 32 bits, the title's index plus one the next 16, the item's
    // index plus one the lowest 16. Title 2 of a bar ends in 0x00030000 and its first item in
    // 0x00030001. An index must stay below 0xFFFF or it would spill into the neighbouring field.
    return (NodeId{bar} << 32) | (NodeId(bar_index + 1) << 16) | NodeId(pulldown_index + 1);
}

// Where a menu item's node stands: its bar, its title, its place in the pull-down (-1: the
// title itself); none for a window's node.
struct MenuItemPlace {
    HWND bar;
    int title, item;
};
std::optional<MenuItemPlace> menu_item_place(NodeId id) {
    // A window's node has the bare handle as its id, so its upper half is zero.
    if (id >> 32 == 0)
        return std::nullopt;
    // Taking one off undoes menu_item_node: a lower half of 0x00030000 gives title 2 and item -1,
    // the title itself.
    return MenuItemPlace{static_cast<HWND>(id >> 32), static_cast<int>((id >> 16) & 0xFFFF) - 1,
                         static_cast<int>(id & 0xFFFF) - 1};
}

a11y::ScreenRect offset(const driver::Rect& r, int dx, int dy) {
    return a11y::ScreenRect{r.x + dx, r.y + dy, r.width, r.height};
}

// Builds one snapshot of the tree. add_window walks down from the top-level windows, adding a
// parent before its children; a menu bar branches off to add_menu_items and a dialog to
// add_dialog_items, which take the place of the walk over child windows. build() moves the tree
// out, so a builder serves for one call.
class TreeBuilder {
  public:
    explicit TreeBuilder(WindowManager& wm) : m_wm(wm) {}

    a11y::Tree build(const std::vector<HWND>& top_levels) {
        Node root;
        root.id = application_node;
        root.role = Role::application;
        root.states = st::enabled | st::visible;
        // The application is named after the first frame window in the list; without one its name
        // stays empty.
        for (HWND top : top_levels)
            if (const Window* w = m_wm.find(top); w && w->window_class->name == frame_class) {
                root.name = res::cp850_to_utf8(w->text);
                break;
            }
        m_tree.add(std::move(root));
        m_active = m_wm.active_window();
        for (HWND top : top_levels) {
            const Window* w = m_wm.find(top);
            // A pull-down is told as its menu.
            if (w && w->kind != driver::SurfaceKind::popup)
                add_window(top, application_node);
        }
        return std::move(m_tree);
    }

  private:
    // Where the window stands on the screen.
    a11y::ScreenRect screen_rect(HWND hwnd) {
        // device_rect is relative to the surface, so the surface's own place on the screen is
        // added; if no top-level window is found the offset is zero.
        const Window* top = m_wm.find(m_wm.top_level(hwnd));
        const driver::Rect surface =
            top ? m_wm.driver().surface_rect(top->surface) : driver::Rect{};
        return offset(m_wm.device_rect(hwnd), surface.x, surface.y);
    }

    // The role of a window by its class; false for a window the tree leaves out.
    bool role_of(const Window& w, Role& role) {
        const std::string& c = w.window_class->name;
        if (c == titlebar_class)
            return false; // its text is the frame's name
        if (c == frame_class)
            role = Role::frame;
        else if (c == dialog_class) {
            // A dialog window without dialog data counts as an ordinary dialog.
            const auto* d = dynamic_cast<const DialogData*>(w.extra.get());
            role = d && d->alert ? Role::alert : Role::dialog;
        } else if (c == button_class || c == close_control_class)
            role = Role::push_button;
        else if (c == static_class)
            role = Role::label;
        else if (c == entryfield_class)
            role = Role::entry;
        else if (c == menu_class)
            role = Role::menu_bar;
        else
            role = Role::panel;
        return true;
    }

    // Returning here also leaves out everything below the window, so the children of a hidden
    // window never reach the tree.
    void add_window(HWND hwnd, NodeId parent) {
        const Window* w = m_wm.find(hwnd);
        Role role;
        if (!w || !m_wm.is_visible(hwnd) || !role_of(*w, role))
            return;
        Node n;
        // do_reader_requests casts this id back to the window handle.
        n.id = hwnd;
        n.parent = parent;
        n.role = role;
        n.name = res::cp850_to_utf8(w->text);
        if (w->window_class->name == close_control_class)
            n.name = "Close";
        n.rect = screen_rect(hwnd);
        n.states = st::visible;
        if (m_wm.is_enabled(hwnd))
            n.states |= st::enabled;
        if (hwnd == m_wm.focus())
            n.states |= st::focused;
        if (hwnd == m_active)
            n.states |= st::active;
        switch (role) {
        case Role::dialog:
        case Role::alert:
            n.states |= st::modal;
            break;
        case Role::push_button:
            n.states |= st::focusable;
            if (w->style & BS_DEFAULT)
                n.states |= st::is_default;
            break;
        case Role::entry:
            n.states |= st::focusable | st::editable;
            // An entry field's window text is its content, not its name. The name stays empty
            // unless add_dialog_items finds a label for it.
            n.text = n.name;
            n.name.clear();
            // Without a known caret it is put at the end. The size is taken from the code page 850
            // text, one byte a character; the UTF-8 name may be longer.
            n.caret = static_cast<int>(entry_caret(hwnd).value_or(w->text.size()));
            break;
        default:
            break;
        }
        // In menu mode add_menu_items marks a title or an item as focused; leaving the flag on the
        // bar would show two focused nodes.
        if (role == Role::menu_bar && in_menu_mode(hwnd))
            n.states &= ~st::focused; // the selected item has it
        const auto* dialog = dynamic_cast<const DialogData*>(w->extra.get());
        // A dialog without a title is named by its first static text, so that a reader has
        // something to announce.
        if (dialog && (role == Role::dialog || role == Role::alert) && n.name.empty())
            n.name = first_label(*dialog);
        // Read before the node is moved into the tree, for the menu items below.
        const bool enabled = n.has(st::enabled);
        m_tree.add(std::move(n));
        if (role == Role::menu_bar) {
            if (const std::optional<MenuView> menu = menu_view(hwnd))
                add_menu_items(hwnd, *menu, enabled);
            return;
        }
        if (dialog) {
            add_dialog_items(hwnd, *dialog);
            return;
        }
        for (HWND child : w->children)
            add_window(child, hwnd);
    }

    static bool in_menu_mode(HWND bar) {
        const std::optional<MenuView> menu = menu_view(bar);
        return menu && menu->state.active();
    }

    std::string first_label(const DialogData& dialog) {
        for (HWND item : dialog.items)
            if (const Window* w = m_wm.find(item); w && w->window_class->name == static_class)
                return res::cp850_to_utf8(w->text);
        return {};
    }

    // In the layout's order, each field named by the static text just before it.
    void add_dialog_items(HWND hwnd, const DialogData& dialog) {
        HWND label = NULLHANDLE;
        for (HWND item : dialog.items) {
            const Window* w = m_wm.find(item);
            // A handle that is gone or belongs to another parent is passed over and does not use
            // up the waiting label.
            if (!w || w->parent != hwnd)
                continue;
            add_window(item, hwnd);
            if (w->window_class->name == static_class) {
                // Of several static texts in a row the last one names the field.
                label = item;
                continue;
            }
            // Looked up only after add_window, which may have left the item out. A hidden label
            // has no node either and names nothing.
            Node* field = m_tree.find(item);
            const Node* named_by = m_tree.find(label);
            if (field && named_by && field->role == Role::entry) {
                field->labelled_by = label;
                field->name = named_by->name;
            }
            // A label serves the item right after it: in the order text, button, field, the button
            // uses it up and the field stays unnamed.
            label = NULLHANDLE;
        }
    }

    static std::string key_of(std::size_t mnemonic, const std::string& shown) {
        // The mnemonic is an index into the shown text; one past its end means that the item has
        // no key.
        if (mnemonic >= shown.size())
            return {};
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 0x7F may be in a plain char.
        return std::string(
            1, static_cast<char>(std::toupper(static_cast<unsigned char>(shown[mnemonic]))));
    }

    // Adds the titles with their submenus, whether or not a pull-down is open. Titles get their
    // places from the bar's layout, items from that of the open pull-down.
    void add_menu_items(HWND bar, const MenuView& menu, bool bar_enabled) {
        const a11y::ScreenRect bar_rect = screen_rect(bar);
        for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
            const menu::MenuItem& item = menu.items[i];
            const bool open = menu.state.open && menu.state.bar == i;
            Node n = item_node(item, menu_item_node(bar, i, -1), bar, bar_enabled);
            if (!n.key_binding.empty())
                n.key_binding = "Alt+" + n.key_binding;
            if (i < static_cast<int>(menu.bar.items.size()))
                n.rect = offset(to_device_rect(menu.bar.items[i], bar_rect.height), bar_rect.x,
                                bar_rect.y);
            n.states |= st::visible;
            if (open)
                n.states |= st::expanded;
            // The highlight is on the title until an item of its open pull-down is selected: with
            // bar 1 open, item -1 focuses title 1, and item 2 focuses that item instead.
            if (menu.state.bar == i && !(open && menu.state.item >= 0))
                n.states |= st::focused;
            if (item.opens_submenu())
                n.role = Role::menu;
            // Kept because the node is moved away before its items need it as their parent.
            const NodeId title = n.id;
            m_tree.add(std::move(n));
            // One checked item turns the plain items of its pull-down into radio items, the
            // unchecked ones included, so that a reader tells them as one choice. Separators keep
            // their role.
            bool choice = false;
            for (const menu::MenuItem& sub : item.submenu)
                choice = choice || sub.is_checked();
            const a11y::ScreenRect pulldown_rect = open && menu.pulldown != NULLHANDLE
                                                       ? screen_rect(menu.pulldown)
                                                       : a11y::ScreenRect{};
            for (int j = 0; j < static_cast<int>(item.submenu.size()); ++j) {
                const menu::MenuItem& sub = item.submenu[j];
                Node s = item_node(sub, menu_item_node(bar, i, j), title, bar_enabled);
                if (choice && s.role == Role::menu_item)
                    s.role = Role::radio_menu_item;
                // Items of a closed pull-down stay in the tree without the visible state or a
                // place; request_action still accepts them, while request_select does not.
                if (open && j < static_cast<int>(menu.pulldown_layout.items.size())) {
                    s.states |= st::visible;
                    // The layout has y upwards, the screen y downwards. In a pull-down 100 pixels
                    // high standing at screen row 200, an item from y = 40 to 60 begins at 200 +
                    // 100 - 60 = 240.
                    s.rect =
                        offset(to_device_rect(menu.pulldown_layout.items[j], pulldown_rect.height),
                               pulldown_rect.x, pulldown_rect.y);
                    if (menu.state.item == j)
                        s.states |= st::focused;
                }
                m_tree.add(std::move(s));
            }
        }
    }

    // An item of a disabled bar is as disabled as the bar.
    Node item_node(const menu::MenuItem& item, NodeId id, NodeId parent, bool bar_enabled) {
        Node n;
        n.id = id;
        n.parent = parent;
        // A separator ends here with neither name nor key and is not focusable; it counts as
        // enabled even in a disabled bar.
        if (item.is_separator()) {
            n.role = Role::separator;
            n.states = st::enabled;
            return n;
        }
        n.role = Role::menu_item;
        const menu::ShownText shown = menu::shown_text(item.text);
        n.name = res::cp850_to_utf8(shown.text);
        n.key_binding = key_of(shown.mnemonic, shown.text);
        n.states = st::focusable;
        if (bar_enabled && !item.is_disabled())
            n.states |= st::enabled;
        if (item.is_checked())
            n.states |= st::checked;
        return n;
    }

    WindowManager& m_wm;
    a11y::Tree m_tree;
    HWND m_active = NULLHANDLE;
};

} // namespace

void WindowManager::set_accessibility_adapter(std::shared_ptr<a11y::Adapter> adapter) {
    // Once set it stays set: passing null takes the adapter away but does not undo an earlier
    // search.
    m_accessibility_sought = m_accessibility_sought || adapter != nullptr;
    m_accessibility = std::move(adapter);
    if (m_accessibility) {
        // The first three callbacks check a request and queue it; do_reader_requests carries it
        // out. They hold this, so the adapter must not call them once the window manager is gone.
        m_accessibility->set_activate([this](a11y::NodeId id, a11y::Adapter::Request request) {
            return request_action(id, request);
        });
#ifndef __EMSCRIPTEN__
        // The page's mirror edits no text, moves no highlight and holds no key (the page's
        // readers hear keys on the page itself): no code for them is sent.
        m_accessibility->set_edit_text(
            [this](a11y::NodeId id, const a11y::Adapter::TextEdit& edit) {
                return request_text_edit(id, edit);
            });
        m_accessibility->set_select([this](a11y::NodeId id) { return request_select(id); });
        m_accessibility->set_key_verdict(
            [this](std::uint64_t ticket, bool consumed) { take_key_verdict(ticket, consumed); });
#endif
    }
    // Starting from an empty tree makes the next update compare against nothing, so a new adapter
    // hears of the whole tree. Until then requests find no node and are refused.
    m_accessible_tree = a11y::Tree{};
}

void WindowManager::seek_accessibility() {
    // Set before the attempt, so that a failed one counts as sought too.
    m_accessibility_sought = true;
#if defined(__EMSCRIPTEN__)
    set_accessibility_adapter(a11y::web_adapter());
#elif defined(PM_ATSPI_MODULE)
    if (m_driver->name() == "headless")
        return;
    // Nothing is loaded where no bus can be.
    const std::string from_display = m_driver->accessibility_bus_address();
    if (from_display.empty() && a11y::session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                          std::getenv("XDG_RUNTIME_DIR"))
                                    .empty())
        return;
    char exe[4096];
    // readlink writes no terminator; the returned length bounds the string made from the buffer.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return;
    std::string folder(exe, static_cast<std::size_t>(length));
    // Cuts after the last slash and keeps it: "/usr/bin/app" leaves "/usr/bin/", to which the
    // folder and module names are appended.
    folder.erase(folder.rfind('/') + 1);
    // Kept loaded for the program's life: the adapter's code is in it.
    void* handle = nullptr;
    for (const char* under : a11y::atspi_module_folders) {
        const std::string module = folder + under + a11y::atspi_module_name;
        // The first folder whose module loads wins. RTLD_NOW makes a missing symbol fail here,
        // where the next folder can be tried, and not at a later call.
        if ((handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL)))
            break;
    }
    if (!handle)
        return;
    const auto connect =
        reinterpret_cast<a11y::ConnectAtspi>(dlsym(handle, a11y::atspi_entry_name));
    std::unique_ptr<a11y::Adapter> adapter;
    // The entry point hands its result back through the last argument; if that stays null the
    // program runs on without an adapter.
    if (connect)
        connect(from_display, m_driver->watches(), adapter);
    if (adapter)
        set_accessibility_adapter(std::move(adapter));
#endif
}

// The program's focus follows a reader's as a press would move it: to an enabled field or
// push button of the dialog the user works in (the active one, whose children they are).
bool WindowManager::request_action(a11y::NodeId id, a11y::Adapter::Request request) {
    // Checked against the tree last built, which is what the reader knows, not against the windows
    // as they are now. True means that the request was queued, not that it has been done.
    const a11y::Node* n = m_accessible_tree.find(id);
    if (!n || !n->has(st::enabled))
        return false;
    if (request == a11y::Adapter::Request::focus) {
        const a11y::Node* dialog = m_accessible_tree.find(n->parent);
        if (!dialog || !dialog->has(st::modal | st::active) || !n->has(st::focusable))
            return false;
    } else if (!a11y::has_action(n->role)) {
        return false;
    }
    // Queued rather than done, so that no window changes while the adapter is still inside its
    // call.
    m_reader_requests.push_back({request == a11y::Adapter::Request::focus
                                     ? ReaderRequest::Kind::focus
                                     : ReaderRequest::Kind::action,
                                 id,
                                 {}});
    return true;
}

bool WindowManager::request_text_edit(a11y::NodeId id, const a11y::Adapter::TextEdit& edit) {
    const a11y::Node* n = m_accessible_tree.find(id);
    if (!n || n->role != Role::entry || !n->has(st::enabled | st::editable))
        return false;
    m_reader_requests.push_back({ReaderRequest::Kind::edit, id, edit});
    return true;
}

bool WindowManager::request_select(a11y::NodeId id) {
    const a11y::Node* n = m_accessible_tree.find(id);
    // The place is computed from the id's bits alone; the lookup above is what shows that such an
    // item exists.
    const std::optional<MenuItemPlace> place = menu_item_place(id);
    if (!n || !place || n->role == Role::separator)
        return false;
    // A disabled item is highlighted as the keys highlight it, but not in a disabled bar (its
    // frame under a modal dialog).
    const a11y::Node* bar = m_accessible_tree.find(place->bar);
    if (!bar || !bar->has(st::enabled))
        return false;
    // An item of a pull-down is highlighted only while the pull-down is shown.
    if (place->item >= 0) {
        // An item's parent node is its title, which carries the expanded state while its pull-down
        // is open.
        const a11y::Node* title = m_accessible_tree.find(n->parent);
        if (!title || !title->has(st::expanded))
            return false;
    }
    m_reader_requests.push_back({ReaderRequest::Kind::select, id, {}});
    return true;
}

void WindowManager::do_reader_requests() {
    // The list is taken over before the loop: carrying out a request may run window code that
    // queues another, which then waits for the next call instead of disturbing this one.
    const std::vector<ReaderRequest> requests = std::move(m_reader_requests);
    m_reader_requests.clear();
    for (const ReaderRequest& r : requests) {
        // The tree may have been rebuilt since the request was accepted; one whose node is gone is
        // dropped.
        const a11y::Node* n = m_accessible_tree.find(r.node);
        if (!n)
            continue;
        const std::optional<MenuItemPlace> place = menu_item_place(r.node);
        switch (r.kind) {
        case ReaderRequest::Kind::focus:
            set_focus(static_cast<HWND>(r.node));
            break;
        case ReaderRequest::Kind::action:
            // A push button is a window, so its id is its handle. Menu items have none and go by
            // their place, where item -1 stands for the title itself.
            if (n->role == Role::push_button)
                send(static_cast<HWND>(r.node), BM_CLICK, MPVOID, MPVOID);
            else if (place)
                activate_menu_item(place->bar, place->title, place->item);
            break;
#ifndef __EMSCRIPTEN__
        case ReaderRequest::Kind::edit:
            edit_entry_text(static_cast<HWND>(r.node), r.edit);
            break;
        case ReaderRequest::Kind::select:
            if (place)
                select_menu_item(place->bar, place->title, place->item);
            break;
#else
        // In this build no callback is registered that queues these kinds; the cases keep the
        // switch complete.
        case ReaderRequest::Kind::edit:
        case ReaderRequest::Kind::select:
            break;
#endif
        }
    }
}

// Builds the whole tree afresh and tells the adapter the differences from the previous one, or
// nothing when there are none. An adapter must be set when this is called, since it is used
// without a check.
void WindowManager::update_accessibility() {
    a11y::Tree tree = TreeBuilder(*this).build(m_top_levels);
    const std::vector<a11y::Event> events = a11y::changes(m_accessible_tree, tree);
    // Stored after the comparison, which needs the old tree, and before the adapter is told, so
    // that a request it makes during the update is checked against the new one.
    m_accessible_tree = std::move(tree);
    if (!events.empty())
        m_accessibility->update(m_accessible_tree, events);
}

} // namespace pm::win
