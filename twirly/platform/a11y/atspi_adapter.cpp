#include "a11y/atspi_adapter.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <dbus/dbus.h>

namespace pm::a11y {

namespace {

constexpr const char* object_prefix = "/org/a11y/atspi/accessible/";
constexpr const char* root_path = "/org/a11y/atspi/accessible/root";
constexpr const char* null_path = "/org/a11y/atspi/null";
constexpr const char* registry = "org.a11y.atspi.Registry";
constexpr const char* accessible_interface = "org.a11y.atspi.Accessible";
constexpr const char* application_interface = "org.a11y.atspi.Application";
constexpr const char* component_interface = "org.a11y.atspi.Component";
constexpr const char* text_interface = "org.a11y.atspi.Text";
constexpr const char* action_interface = "org.a11y.atspi.Action";

std::uint32_t atspi_role(Role role) {
    switch (role) {
    case Role::application:
        return 75;
    case Role::frame:
        return 23;
    case Role::panel:
        return 39;
    case Role::menu_bar:
        return 34;
    case Role::menu:
        return 33;
    case Role::menu_item:
        return 35;
    case Role::radio_menu_item:
        return 45;
    case Role::separator:
        return 50;
    case Role::dialog:
        return 16;
    case Role::alert:
        return 2;
    case Role::label:
        return 29;
    case Role::entry:
        return 79;
    case Role::push_button:
        return 43;
    }
    return 0;
}

// The AT-SPI state set of a node, as its two words.
void atspi_states(const Node& n, std::uint32_t words[2]) {
    words[0] = words[1] = 0;
    auto set = [&](int bit) { words[bit / 32] |= 1u << (bit % 32); };
    if (n.has(state::active))
        set(1);
    if (n.has(state::checked))
        set(4);
    if (n.has(state::editable))
        set(7);
    if (n.has(state::enabled)) {
        set(8);
        set(24); // sensitive
    }
    if (n.role == Role::menu)
        set(9); // expandable
    if (n.has(state::expanded))
        set(10);
    if (n.has(state::focusable))
        set(11);
    if (n.has(state::focused))
        set(12);
    if (n.has(state::modal))
        set(16);
    if (n.has(state::visible)) {
        set(25); // showing
        set(30);
    }
    if (n.role == Role::entry)
        set(26); // single line
    if (n.has(state::is_default))
        set(39);
    if (n.role == Role::radio_menu_item)
        set(41); // checkable
}

std::string path_of(const Tree& tree, NodeId id) {
    const Node* root = tree.root();
    if (root && root->id == id)
        return root_path;
    return object_prefix + std::to_string(id);
}

// The node a path names; null for a path of no node.
const Node* node_at(const Tree& tree, const char* path) {
    if (!path)
        return nullptr;
    if (std::strcmp(path, root_path) == 0)
        return tree.root();
    const std::size_t prefix = std::strlen(object_prefix);
    if (std::strncmp(path, object_prefix, prefix) != 0)
        return nullptr;
    char* end = nullptr;
    const unsigned long long id = std::strtoull(path + prefix, &end, 10);
    return end && *end == '\0' ? tree.find(id) : nullptr;
}

void append_string(DBusMessageIter* it, const std::string& s) {
    const char* c = s.c_str();
    dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &c);
}

void append_reference(DBusMessageIter* it, const std::string& name, const std::string& path) {
    DBusMessageIter ref;
    dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &ref);
    append_string(&ref, name);
    const char* p = path.c_str();
    dbus_message_iter_append_basic(&ref, DBUS_TYPE_OBJECT_PATH, &p);
    dbus_message_iter_close_container(it, &ref);
}

template <typename T> void append_variant(DBusMessageIter* it, int type, const char* sig, T value) {
    DBusMessageIter v;
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, sig, &v);
    dbus_message_iter_append_basic(&v, type, &value);
    dbus_message_iter_close_container(it, &v);
}

// The piece of a field's text that holds offset at a granularity (AT-SPI's numbering of
// GetStringAtOffset: character, word, sentence, line, paragraph), as [start, end). A field is
// one line, so every granularity past a word is its whole text; a word is a run of
// non-spaces with the spaces after it.
std::pair<std::size_t, std::size_t> piece_at(const std::string& text, dbus_int32_t offset,
                                             std::uint32_t granularity) {
    const std::size_t size = text.size();
    const std::size_t at = std::min<std::size_t>(std::max<dbus_int32_t>(offset, 0), size);
    if (granularity == 0)
        return at < size ? std::pair{at, at + 1} : std::pair{at, at};
    if (granularity != 1)
        return {0, size};
    auto space = [&](std::size_t i) { return text[i] == ' '; };
    std::size_t start = at;
    while (start > 0 && (start == size || space(start)) && space(start - 1))
        --start;
    while (start > 0 && !space(start - 1))
        --start;
    std::size_t end = start;
    while (end < size && !space(end))
        ++end;
    while (end < size && space(end))
        ++end;
    return {start, end};
}

} // namespace

std::unique_ptr<AtspiAdapter> AtspiAdapter::connect(const std::string& address,
                                                    driver::Watches& watches) {
    if (address.empty())
        return nullptr;
    auto adapter = std::make_unique<AtspiAdapter>(Made{}, watches);
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (!c)
        return nullptr;
    adapter->m_connection = c;
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    dbus_error_init(&error);
    const bool registered = dbus_bus_register(c, &error);
    dbus_error_free(&error);
    if (!registered)
        return nullptr;
    adapter->m_name = dbus_bus_get_unique_name(c);
    AtspiAdapter* self = adapter.get();
    const bool hooked =
        dbus_connection_set_watch_functions(
            c,
            [](DBusWatch* w, void* a) -> dbus_bool_t {
                return static_cast<AtspiAdapter*>(a)->add_watch(w);
            },
            [](DBusWatch* w, void* a) { static_cast<AtspiAdapter*>(a)->remove_watch(w); },
            [](DBusWatch* w, void* a) { static_cast<AtspiAdapter*>(a)->toggle_watch(w); }, self,
            nullptr) &&
        dbus_connection_set_timeout_functions(
            c,
            [](DBusTimeout* t, void* a) -> dbus_bool_t {
                return static_cast<AtspiAdapter*>(a)->add_timeout(t);
            },
            [](DBusTimeout* t, void* a) { static_cast<AtspiAdapter*>(a)->remove_timeout(t); },
            [](DBusTimeout* t, void* a) { static_cast<AtspiAdapter*>(a)->toggle_timeout(t); }, self,
            nullptr) &&
        dbus_connection_add_filter(
            c,
            [](DBusConnection*, DBusMessage* m, void* a) {
                return static_cast<AtspiAdapter*>(a)->handle(m)
                           ? DBUS_HANDLER_RESULT_HANDLED
                           : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
            },
            self, nullptr);
    if (!hooked)
        return nullptr;
    // Embedding is sent, not awaited: the first frame never waits for the registry.
    DBusMessage* embed =
        dbus_message_new_method_call(registry, root_path, "org.a11y.atspi.Socket", "Embed");
    if (!embed)
        return nullptr;
    DBusMessageIter it;
    dbus_message_iter_init_append(embed, &it);
    append_reference(&it, adapter->m_name, root_path);
    dbus_message_set_no_reply(embed, TRUE);
    const bool sent = dbus_connection_send(c, embed, nullptr);
    dbus_message_unref(embed);
    if (!sent)
        return nullptr;
    dbus_connection_flush(c);
    return adapter;
}

AtspiAdapter::~AtspiAdapter() {
    if (!m_connection)
        return;
    dbus_connection_set_watch_functions(m_connection, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_connection_set_timeout_functions(m_connection, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
    for (const auto& [watch, id] : m_watch_ids)
        m_watches.remove(id);
    for (const auto& [timeout, id] : m_timeout_ids)
        m_watches.remove_timer(id);
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
}

bool AtspiAdapter::add_watch(DBusWatch* watch) {
    const unsigned flags = dbus_watch_get_flags(watch);
    const short events = static_cast<short>((flags & DBUS_WATCH_READABLE ? POLLIN : 0) |
                                            (flags & DBUS_WATCH_WRITABLE ? POLLOUT : 0));
    const int id =
        m_watches.add(dbus_watch_get_unix_fd(watch), dbus_watch_get_enabled(watch) ? events : 0,
                      [this, watch](short revents) {
                          unsigned handled = 0;
                          if (revents & POLLIN)
                              handled |= DBUS_WATCH_READABLE;
                          if (revents & POLLOUT)
                              handled |= DBUS_WATCH_WRITABLE;
                          if (revents & POLLERR)
                              handled |= DBUS_WATCH_ERROR;
                          if (revents & POLLHUP)
                              handled |= DBUS_WATCH_HANGUP;
                          dbus_watch_handle(watch, handled);
                          dispatch();
                      });
    m_watch_ids[watch] = id;
    return true;
}

void AtspiAdapter::remove_watch(DBusWatch* watch) {
    if (auto it = m_watch_ids.find(watch); it != m_watch_ids.end()) {
        m_watches.remove(it->second);
        m_watch_ids.erase(it);
    }
}

void AtspiAdapter::toggle_watch(DBusWatch* watch) {
    remove_watch(watch);
    add_watch(watch);
}

bool AtspiAdapter::add_timeout(DBusTimeout* timeout) {
    m_timeout_ids[timeout] =
        m_watches.add_timer(std::chrono::milliseconds(dbus_timeout_get_interval(timeout)),
                            dbus_timeout_get_enabled(timeout), [this, timeout] {
                                dbus_timeout_handle(timeout);
                                dispatch();
                            });
    return true;
}

void AtspiAdapter::remove_timeout(DBusTimeout* timeout) {
    if (auto it = m_timeout_ids.find(timeout); it != m_timeout_ids.end()) {
        m_watches.remove_timer(it->second);
        m_timeout_ids.erase(it);
    }
}

void AtspiAdapter::toggle_timeout(DBusTimeout* timeout) {
    if (auto it = m_timeout_ids.find(timeout); it != m_timeout_ids.end())
        m_watches.set_timer(it->second,
                            std::chrono::milliseconds(dbus_timeout_get_interval(timeout)),
                            dbus_timeout_get_enabled(timeout));
}

void AtspiAdapter::dispatch() {
    while (dbus_connection_dispatch(m_connection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
}

namespace {

// Tells that a field's text went from `was` to `now`: the part that differs between their
// common beginning and end, as a deletion of the old and an insertion of the new, with offset,
// length and the text itself, as a reader echoes an edit.
void send_text_change(DBusConnection* connection, const std::string& path, const std::string& was,
                      const std::string& now) {
    std::size_t head = 0;
    while (head < was.size() && head < now.size() && was[head] == now[head])
        ++head;
    std::size_t tail = 0;
    while (tail < was.size() - head && tail < now.size() - head &&
           was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const std::pair<const char*, std::string> changes[] = {
        {"delete", was.substr(head, was.size() - head - tail)},
        {"insert", now.substr(head, now.size() - head - tail)},
    };
    for (const auto& [kind, text] : changes) {
        if (text.empty())
            continue;
        DBusMessage* signal =
            dbus_message_new_signal(path.c_str(), "org.a11y.atspi.Event.Object", "TextChanged");
        if (!signal)
            return;
        DBusMessageIter it, v, props;
        dbus_message_iter_init_append(signal, &it);
        append_string(&it, kind);
        const auto offset = static_cast<dbus_int32_t>(head);
        const auto length = static_cast<dbus_int32_t>(text.size());
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &offset);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &length);
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "s", &v);
        append_string(&v, text);
        dbus_message_iter_close_container(&it, &v);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &props);
        dbus_message_iter_close_container(&it, &props);
        dbus_connection_send(connection, signal, nullptr);
        dbus_message_unref(signal);
    }
}

} // namespace

void AtspiAdapter::update(const Tree& tree, const std::vector<Event>& events) {
    const Tree before = std::move(m_tree);
    m_tree = tree;
    // A field's text is told once a turn, as the change from the turn before, however many
    // edits the turn made.
    std::vector<NodeId> edited;
    for (const Event& e : events) {
        if (e.kind != EventKind::text) {
            emit(e);
            continue;
        }
        const Node* now = m_tree.find(e.node);
        if (!now || std::find(edited.begin(), edited.end(), e.node) != edited.end())
            continue;
        edited.push_back(e.node);
        const Node* was = before.find(e.node);
        send_text_change(m_connection, path_of(m_tree, e.node), was ? was->text : std::string(),
                         now->text);
    }
    dbus_connection_flush(m_connection);
}

void AtspiAdapter::emit(const Event& e) {
    const char* interface = "org.a11y.atspi.Event.Object";
    const char* member = nullptr;
    std::string detail;
    int detail1 = 0;
    NodeId child = no_node;
    switch (e.kind) {
    case EventKind::focus:
        member = "StateChanged";
        detail = "focused";
        detail1 = 1;
        break;
    case EventKind::checked:
        member = "StateChanged";
        detail = "checked";
        detail1 = e.on;
        break;
    case EventKind::name:
        member = "PropertyChange";
        detail = "accessible-name";
        break;
    case EventKind::text:
        return; // told by update(), which knows the text before
    case EventKind::caret:
        member = "TextCaretMoved";
        if (const Node* n = m_tree.find(e.node))
            detail1 = n->caret;
        break;
    case EventKind::children_added:
    case EventKind::children_removed: {
        member = "ChildrenChanged";
        detail = e.kind == EventKind::children_added ? "add" : "remove";
        child = e.child;
        break;
    }
    case EventKind::window_created:
    case EventKind::window_destroyed:
    case EventKind::activated:
    case EventKind::deactivated:
        interface = "org.a11y.atspi.Event.Window";
        member = e.kind == EventKind::window_created     ? "Create"
                 : e.kind == EventKind::window_destroyed ? "Destroy"
                 : e.kind == EventKind::activated        ? "Activate"
                                                         : "Deactivate";
        break;
    case EventKind::state:
        member = "StateChanged";
        detail = e.state == state::enabled    ? "enabled"
                 : e.state == state::visible  ? "showing"
                 : e.state == state::expanded ? "expanded"
                                              : "";
        detail1 = e.on;
        if (detail.empty())
            return;
        break;
    }
    const std::string path = path_of(m_tree, e.node);
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), interface, member);
    if (!signal)
        return;
    DBusMessageIter it, v, props;
    dbus_message_iter_init_append(signal, &it);
    append_string(&it, detail);
    const dbus_int32_t d1 = detail1, d2 = 0;
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &d1);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &d2);
    if (child != no_node) {
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "(so)", &v);
        append_reference(&v, m_name, path_of(m_tree, child));
    } else {
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "i", &v);
        const dbus_int32_t zero = 0;
        dbus_message_iter_append_basic(&v, DBUS_TYPE_INT32, &zero);
    }
    dbus_message_iter_close_container(&it, &v);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &props);
    dbus_message_iter_close_container(&it, &props);
    dbus_connection_send(m_connection, signal, nullptr);
    dbus_message_unref(signal);
}

bool AtspiAdapter::handle(DBusMessage* m) {
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return false;
    const char* path = dbus_message_get_path(m);
    if (path && std::strcmp(path, "/org/a11y/atspi/cache") == 0 &&
        dbus_message_is_method_call(m, "org.a11y.atspi.Cache", "GetItems")) {
        // A reader that finds the cache empty asks each object instead.
        DBusMessage* reply = dbus_message_new_method_return(m);
        DBusMessageIter it, array;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)", &array);
        dbus_message_iter_close_container(&it, &array);
        dbus_connection_send(m_connection, reply, nullptr);
        dbus_message_unref(reply);
        return true;
    }
    if (!path || std::strncmp(path, object_prefix, std::strlen(object_prefix)) != 0)
        return false;
    const Node* n = node_at(m_tree, path);
    const char* interface = dbus_message_get_interface(m);
    const char* member = dbus_message_get_member(m);
    if (!interface || !member)
        return false;
    DBusMessage* reply = nullptr;
    auto is = [&](const char* i, const char* name) {
        return std::strcmp(interface, i) == 0 && std::strcmp(member, name) == 0;
    };
    auto parent_ref = [&](DBusMessageIter* it, const Node& node) {
        if (node.parent == no_node)
            append_reference(it, registry, root_path);
        else
            append_reference(it, m_name, path_of(m_tree, node.parent));
    };
    auto property = [&](DBusMessageIter* it, const char* iface, const char* name) -> bool {
        if (std::strcmp(iface, accessible_interface) == 0) {
            if (!std::strcmp(name, "Name")) {
                append_variant(it, DBUS_TYPE_STRING, "s", n->name.c_str());
            } else if (!std::strcmp(name, "Description") || !std::strcmp(name, "Locale") ||
                       !std::strcmp(name, "AccessibleId")) {
                append_variant(it, DBUS_TYPE_STRING, "s", "");
            } else if (!std::strcmp(name, "ChildCount")) {
                append_variant(it, DBUS_TYPE_INT32, "i",
                               static_cast<dbus_int32_t>(n->children.size()));
            } else if (!std::strcmp(name, "Parent")) {
                DBusMessageIter v;
                dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "(so)", &v);
                parent_ref(&v, *n);
                dbus_message_iter_close_container(it, &v);
            } else {
                return false;
            }
            return true;
        }
        if (std::strcmp(iface, application_interface) == 0) {
            if (!std::strcmp(name, "ToolkitName"))
                append_variant(it, DBUS_TYPE_STRING, "s", "pmwin");
            else if (!std::strcmp(name, "Version"))
                append_variant(it, DBUS_TYPE_STRING, "s", "1.0");
            else if (!std::strcmp(name, "AtspiVersion"))
                append_variant(it, DBUS_TYPE_STRING, "s", "2.1");
            else if (!std::strcmp(name, "Id"))
                append_variant(it, DBUS_TYPE_INT32, "i", dbus_int32_t{0});
            else
                return false;
            return true;
        }
        if (std::strcmp(iface, action_interface) == 0 && has_action(n->role)) {
            if (!std::strcmp(name, "NActions"))
                append_variant(it, DBUS_TYPE_INT32, "i", dbus_int32_t{1});
            else
                return false;
            return true;
        }
        if (std::strcmp(iface, text_interface) == 0 && n->caret >= 0) {
            if (!std::strcmp(name, "CharacterCount"))
                append_variant(it, DBUS_TYPE_INT32, "i", static_cast<dbus_int32_t>(n->text.size()));
            else if (!std::strcmp(name, "CaretOffset"))
                append_variant(it, DBUS_TYPE_INT32, "i", static_cast<dbus_int32_t>(n->caret));
            else
                return false;
            return true;
        }
        return false;
    };

    if (!n) {
        reply = dbus_message_new_error(m, "org.freedesktop.DBus.Error.UnknownObject",
                                       "no such accessible object");
    } else if (is(DBUS_INTERFACE_PROPERTIES, "Get")) {
        const char* iface = nullptr;
        const char* name = nullptr;
        if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name,
                                  DBUS_TYPE_INVALID)) {
            reply = dbus_message_new_method_return(m);
            DBusMessageIter it;
            dbus_message_iter_init_append(reply, &it);
            if (!property(&it, iface, name)) {
                dbus_message_unref(reply);
                reply = dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_PROPERTY, name);
            }
        }
    } else if (is(DBUS_INTERFACE_PROPERTIES, "GetAll")) {
        const char* iface = nullptr;
        if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &iface, DBUS_TYPE_INVALID)) {
            reply = dbus_message_new_method_return(m);
            DBusMessageIter it, dict, entry;
            dbus_message_iter_init_append(reply, &it);
            dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
            for (const char* name : {"Name", "Description", "Parent", "ChildCount", "Locale",
                                     "AccessibleId", "ToolkitName", "Version", "AtspiVersion", "Id",
                                     "CharacterCount", "CaretOffset"}) {
                DBusMessageIter probe;
                DBusMessage* scratch = dbus_message_new_method_return(m);
                dbus_message_iter_init_append(scratch, &probe);
                const bool has = property(&probe, iface, name);
                dbus_message_unref(scratch);
                if (!has)
                    continue;
                dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
                append_string(&entry, name);
                property(&entry, iface, name);
                dbus_message_iter_close_container(&dict, &entry);
            }
            dbus_message_iter_close_container(&it, &dict);
        }
    } else if (is(accessible_interface, "GetChildAtIndex")) {
        dbus_int32_t index = -1;
        dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it;
        dbus_message_iter_init_append(reply, &it);
        if (index >= 0 && index < static_cast<dbus_int32_t>(n->children.size()))
            append_reference(&it, m_name, path_of(m_tree, n->children[index]));
        else
            append_reference(&it, "", null_path);
    } else if (is(accessible_interface, "GetChildren")) {
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it, array;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(so)", &array);
        for (NodeId child : n->children)
            append_reference(&array, m_name, path_of(m_tree, child));
        dbus_message_iter_close_container(&it, &array);
    } else if (is(accessible_interface, "GetIndexInParent")) {
        dbus_int32_t index = -1;
        if (const Node* p = m_tree.find(n->parent))
            for (std::size_t i = 0; i < p->children.size(); ++i)
                if (p->children[i] == n->id)
                    index = static_cast<dbus_int32_t>(i);
        reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
    } else if (is(accessible_interface, "GetRole")) {
        const dbus_uint32_t role = atspi_role(n->role);
        reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &role, DBUS_TYPE_INVALID);
    } else if (is(accessible_interface, "GetRoleName") ||
               is(accessible_interface, "GetLocalizedRoleName")) {
        const char* name = role_name(n->role);
        reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    } else if (is(accessible_interface, "GetState")) {
        std::uint32_t words[2];
        atspi_states(*n, words);
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it, array;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "u", &array);
        for (dbus_uint32_t w : words)
            dbus_message_iter_append_basic(&array, DBUS_TYPE_UINT32, &w);
        dbus_message_iter_close_container(&it, &array);
    } else if (is(accessible_interface, "GetAttributes")) {
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it, dict;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{ss}", &dict);
        dbus_message_iter_close_container(&it, &dict);
    } else if (is(accessible_interface, "GetApplication")) {
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it;
        dbus_message_iter_init_append(reply, &it);
        append_reference(&it, m_name, root_path);
    } else if (is(accessible_interface, "GetInterfaces")) {
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it, array;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &array);
        append_string(&array, accessible_interface);
        append_string(&array, n->parent == no_node ? application_interface : component_interface);
        if (has_action(n->role))
            append_string(&array, action_interface);
        if (n->caret >= 0)
            append_string(&array, text_interface);
        dbus_message_iter_close_container(&it, &array);
    } else if (is(accessible_interface, "GetRelationSet")) {
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it, set, relation, targets;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(ua(so))", &set);
        if (n->labelled_by != no_node) {
            dbus_message_iter_open_container(&set, DBUS_TYPE_STRUCT, nullptr, &relation);
            const dbus_uint32_t labelled_by = 2;
            dbus_message_iter_append_basic(&relation, DBUS_TYPE_UINT32, &labelled_by);
            dbus_message_iter_open_container(&relation, DBUS_TYPE_ARRAY, "(so)", &targets);
            append_reference(&targets, m_name, path_of(m_tree, n->labelled_by));
            dbus_message_iter_close_container(&relation, &targets);
            dbus_message_iter_close_container(&set, &relation);
        }
        // The other side of the same relation: a label names the fields it labels, so that a
        // reader takes it for theirs and does not read it out as text of its own.
        bool labels = false;
        for (const Node& other : m_tree.nodes()) {
            if (other.labelled_by != n->id)
                continue;
            if (!labels) {
                dbus_message_iter_open_container(&set, DBUS_TYPE_STRUCT, nullptr, &relation);
                const dbus_uint32_t label_for = 1;
                dbus_message_iter_append_basic(&relation, DBUS_TYPE_UINT32, &label_for);
                dbus_message_iter_open_container(&relation, DBUS_TYPE_ARRAY, "(so)", &targets);
                labels = true;
            }
            append_reference(&targets, m_name, path_of(m_tree, other.id));
        }
        if (labels) {
            dbus_message_iter_close_container(&relation, &targets);
            dbus_message_iter_close_container(&set, &relation);
        }
        dbus_message_iter_close_container(&it, &set);
    } else if (is(component_interface, "GetExtents")) {
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it, box;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &box);
        for (dbus_int32_t v : {n->rect.x, n->rect.y, n->rect.width, n->rect.height})
            dbus_message_iter_append_basic(&box, DBUS_TYPE_INT32, &v);
        dbus_message_iter_close_container(&it, &box);
    } else if (has_action(n->role) &&
               (is(action_interface, "GetName") || is(action_interface, "GetLocalizedName") ||
                is(action_interface, "GetDescription") || is(action_interface, "GetKeyBinding"))) {
        const std::string text =
            std::strcmp(member, "GetKeyBinding") == 0 ? n->key_binding
            : std::strcmp(member, "GetDescription") == 0
                ? std::string()
                : std::string(n->role == Role::push_button ? "press" : "click");
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it;
        dbus_message_iter_init_append(reply, &it);
        append_string(&it, text);
    } else if (has_action(n->role) && is(action_interface, "DoAction")) {
        const dbus_bool_t done = activate(n->id);
        reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &done, DBUS_TYPE_INVALID);
    } else if (is(text_interface, "GetText") && n->caret >= 0) {
        dbus_int32_t start = 0, end = -1;
        dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                              DBUS_TYPE_INVALID);
        const auto size = static_cast<dbus_int32_t>(n->text.size());
        if (end < 0 || end > size)
            end = size;
        start = std::max<dbus_int32_t>(0, std::min(start, end));
        const std::string part = n->text.substr(start, end - start);
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it;
        dbus_message_iter_init_append(reply, &it);
        append_string(&it, part);
    } else if ((is(text_interface, "GetStringAtOffset") || is(text_interface, "GetTextAtOffset")) &&
               n->caret >= 0) {
        // GetTextAtOffset numbers its boundaries character, word start and end, sentence start
        // and end, line start and end; GetStringAtOffset its granularities as piece_at does.
        dbus_int32_t offset = 0;
        dbus_uint32_t kind = 0;
        dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &offset, DBUS_TYPE_UINT32, &kind,
                              DBUS_TYPE_INVALID);
        const std::uint32_t granularity = std::strcmp(member, "GetTextAtOffset") != 0 ? kind
                                          : kind == 0                                 ? 0
                                          : kind <= 2                                 ? 1
                                                                                      : 3;
        const auto [start, end] = piece_at(n->text, offset, granularity);
        const std::string part = n->text.substr(start, end - start);
        const auto from = static_cast<dbus_int32_t>(start), to = static_cast<dbus_int32_t>(end);
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it;
        dbus_message_iter_init_append(reply, &it);
        append_string(&it, part);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &from);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &to);
    } else if (is(text_interface, "GetCharacterAtOffset") && n->caret >= 0) {
        dbus_int32_t offset = -1;
        dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &offset, DBUS_TYPE_INVALID);
        const dbus_int32_t c = offset >= 0 && offset < static_cast<dbus_int32_t>(n->text.size())
                                   ? static_cast<unsigned char>(n->text[offset])
                                   : 0;
        reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_INT32, &c, DBUS_TYPE_INVALID);
    } else if ((is(text_interface, "GetAttributeRun") || is(text_interface, "GetAttributes")) &&
               n->caret >= 0) {
        // A field's text is all of one style and carries no attributes: one run of none.
        const dbus_int32_t from = 0, to = static_cast<dbus_int32_t>(n->text.size());
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it, dict;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{ss}", &dict);
        dbus_message_iter_close_container(&it, &dict);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &from);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &to);
    } else if ((is(text_interface, "GetDefaultAttributes") ||
                is(text_interface, "GetDefaultAttributeSet")) &&
               n->caret >= 0) {
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it, dict;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{ss}", &dict);
        dbus_message_iter_close_container(&it, &dict);
    } else if (is(text_interface, "GetNSelections") && n->caret >= 0) {
        // A field keeps no selection a reader could be told of: none, and the one asked for
        // is empty at the caret.
        const dbus_int32_t none = 0;
        reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_INT32, &none, DBUS_TYPE_INVALID);
    } else if (is(text_interface, "GetSelection") && n->caret >= 0) {
        const auto caret = static_cast<dbus_int32_t>(n->caret);
        reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_INT32, &caret, DBUS_TYPE_INT32, &caret,
                                 DBUS_TYPE_INVALID);
    } else if (std::strcmp(interface, application_interface) == 0 &&
               std::strcmp(member, "GetApplicationBusAddress") == 0) {
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it;
        dbus_message_iter_init_append(reply, &it);
        append_string(&it, "");
    } else {
        reply = dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_METHOD, member);
    }
    if (reply) {
        dbus_connection_send(m_connection, reply, nullptr);
        dbus_message_unref(reply);
    }
    return true;
}

} // namespace pm::a11y
