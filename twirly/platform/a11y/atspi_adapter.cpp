/*
 * Publishes a tree of user-interface nodes to screen readers over the AT-SPI bus, on a private
 * libdbus connection driven by the program's own poll loop. connect() opens the connection, hangs
 * its watches and timeouts on driver::Watches and asks the registry to embed the application.
 * update() swaps in a new tree and signals what changed, while handle() answers readers' method
 * calls from that stored tree. offer_key() sends a key to the registry once the Embed call has
 * been answered, and the verdict comes back later through key_answered(). Incoming calls and
 * answers are delivered inside dispatch().
 */
#include "a11y/atspi_adapter.h"

#include <poll.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <dbus/dbus.h>

#include "res/cp850.h"

namespace pm::a11y {

namespace {

// The root's path begins with this prefix too, so the one prefix test in handle() admits both the
// root and the numbered nodes, while null_path falls outside it.
constexpr const char* object_prefix = "/org/a11y/atspi/accessible/";
constexpr const char* root_path = "/org/a11y/atspi/accessible/root";
// Goes with an empty bus name to form the reference that stands for no object, as in the answer to
// a child index out of range.
constexpr const char* null_path = "/org/a11y/atspi/null";
constexpr const char* registry = "org.a11y.atspi.Registry";
constexpr const char* accessible_interface = "org.a11y.atspi.Accessible";
constexpr const char* application_interface = "org.a11y.atspi.Application";
constexpr const char* component_interface = "org.a11y.atspi.Component";
constexpr const char* text_interface = "org.a11y.atspi.Text";
constexpr const char* action_interface = "org.a11y.atspi.Action";
constexpr const char* editable_text_interface = "org.a11y.atspi.EditableText";
constexpr const char* selection_interface = "org.a11y.atspi.Selection";

// The numbers are AT-SPI's own role values as they travel on the bus, so they do not follow the
// order of Role and must not be renumbered. A role without a case comes out as 0.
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

// The highlighted item of a menu bar or a pull-down: a title with the focus or its pull-down
// open, an item of the pull-down with the focus.
bool highlighted(const Node& n) {
    // A menu counts as an item here because it is also the title shown in the menu bar. It may
    // hold the highlight through its open pull-down while the focus itself is on an item inside.
    const bool item =
        n.role == Role::menu || n.role == Role::menu_item || n.role == Role::radio_menu_item;
    return item && (n.has(state::focused) || n.has(state::expanded));
}

// Decides in one place whether a node offers the Selection interface: GetInterfaces, the selection
// property and the selection methods in handle() all ask here, so what is advertised and what is
// answered stay the same.
bool has_selection(const Node& n) {
    return n.role == Role::menu_bar || n.role == Role::menu;
}

// A caret of 0 or more marks a node that holds text, and a negative one a node without any. A
// field that has a caret but lacks the editable state therefore offers Text and not EditableText.
bool has_editable_text(const Node& n) {
    return n.caret >= 0 && n.has(state::editable);
}

// Characters of UTF-8 text, and the byte where the character at `offset` begins (the end for
// an offset beyond it).
int utf8_length(const std::string& s) {
    int n = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped, so the count is of lead
    // bytes: "é" is C3 A9 and counts as 1.
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}
// For "éa" and offset 1 the lead byte at 0 is character 0, the byte at 1 continues it, and the
// lead byte at 2 is character 1, so the result is 2. A negative offset matches no character and
// gives the end of the text, so callers raise it to 0 first.
std::size_t utf8_byte(const std::string& s, int offset) {
    std::size_t i = 0;
    for (int n = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == offset)
            return i;
    return s.size();
}
// The character that begins at byte `at` of UTF-8 text, as a number (0 where it is malformed).
dbus_int32_t character_at(const std::string& s, std::size_t at) {
    // The result is sent as a signed 32-bit integer, which has room for any Unicode code point.
    return static_cast<dbus_int32_t>(res::decode_utf8(s, at).value_or(0));
}

// The AT-SPI state set of a node, as its two words.
void atspi_states(const Node& n, std::uint32_t words[2]) {
    words[0] = words[1] = 0;
    // Bit numbers run on across both words: bit 39 lands in words[1] as bit 7, and bit 12 stays in
    // words[0].
    auto set = [&](int bit) { words[bit / 32] |= 1u << (bit % 32); };
    if (n.has(state::active))
        set(1);
    if (n.has(state::checked))
        set(4);
    if (n.has(state::editable))
        set(7);
    // AT-SPI tells enabled and sensitive apart but the tree has one state for both, so the two
    // bits are set together. The same goes for showing and visible below.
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
    if (n.role == Role::menu || n.role == Role::menu_item || n.role == Role::radio_menu_item)
        set(22); // selectable
    // Uses the same test as the Selection answers in handle(), so an item's selected state agrees
    // with what its parent reports about it.
    if (highlighted(n))
        set(23); // selected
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

// The root goes by its fixed path, the one given to the registry in Embed, and other nodes by
// their id, so node 42 ends in "/42". Only the id is needed: a node already gone from the tree
// still gets its path, which signals about removed nodes rely on.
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
    // The whole rest of the path must be a number. For "12x" the parse stops at the x, end does
    // not point at the terminator, and the path names no node.
    char* end = nullptr;
    const unsigned long long id = std::strtoull(path + prefix, &end, 10);
    return end && *end == '\0' ? tree.find(id) : nullptr;
}

// libdbus takes the address of the char pointer, not the pointer itself, hence the local variable.
// The bytes are copied into the message, so the string need not outlive the call. D-Bus strings
// must be valid UTF-8.
void append_string(DBusMessageIter* it, const std::string& s) {
    const char* c = s.c_str();
    dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &c);
}

// Writes the "(so)" pair of bus name and object path by which AT-SPI names an object. A container
// must be closed before anything more is appended to its parent iterator.
void append_reference(DBusMessageIter* it, const std::string& name, const std::string& path) {
    DBusMessageIter ref;
    dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &ref);
    append_string(&ref, name);
    const char* p = path.c_str();
    dbus_message_iter_append_basic(&ref, DBUS_TYPE_OBJECT_PATH, &p);
    dbus_message_iter_close_container(it, &ref);
}

// The type code, the signature and T must all describe the same D-Bus type, as libdbus reads the
// value through an untyped pointer; that is why callers cast to dbus_int32_t. Taking the value by
// copy lets a literal such as "" decay to const char*, whose address is what libdbus expects for a
// string.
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
    // The offset and the result are in bytes here, not characters, so callers convert on the way
    // in and out. An offset below 0 becomes 0, and one past the end becomes the end.
    const std::size_t at = std::min<std::size_t>(std::max<dbus_int32_t>(offset, 0), size);
    // This yields a single byte, the first of the character. The caller widens it to the whole
    // character.
    if (granularity == 0)
        return at < size ? std::pair{at, at + 1} : std::pair{at, at};
    if (granularity != 1)
        return {0, size};
    auto space = [&](std::size_t i) { return text[i] == ' '; };
    // For "ab  cd" and offset 3, the second space, this first loop steps back to 2, the next one
    // to 0, and the end then runs over "ab" and both spaces to 4, giving [0, 4). For offset 4
    // neither backward loop moves, and the piece is "cd" as [4, 6).
    std::size_t start = at;
    // Steps back over a run of spaces to its first one, so that the word before it can be reached.
    // The end of the text is let in as a starting point because there is no byte to look at there,
    // and testing start == size first keeps space() from reading past the last byte.
    while (start > 0 && (start == size || space(start)) && space(start - 1))
        --start;
    while (start > 0 && !space(start - 1))
        --start;
    // Text that begins with spaces has no word before them. The first loop here then does not move
    // and the spaces make a piece of their own: " ab" at 0 gives [0, 1).
    std::size_t end = start;
    while (end < size && !space(end))
        ++end;
    while (end < size && space(end))
        ++end;
    return {start, end};
}

} // namespace

// Gives back a connected adapter, or null if any step fails; the caller can then go on without
// accessibility. Registration waits for the bus itself, while the answer to Embed is left to
// arrive through the poll loop.
std::unique_ptr<AtspiAdapter> AtspiAdapter::connect(const std::string& address,
                                                    driver::Watches& watches) {
    if (address.empty())
        return nullptr;
    auto adapter = std::make_unique<AtspiAdapter>(Made{}, watches);
    DBusError error;
    dbus_error_init(&error);
    // A private connection is shared with no other user of libdbus in the process, so this adapter
    // may install its own watch functions and must close it itself.
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (!c)
        return nullptr;
    // Stored at once, so that each return of null from here on runs the destructor, which takes
    // the connection down.
    adapter->m_connection = c;
    // With this on, libdbus would end the whole process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    dbus_error_init(&error);
    const bool registered = dbus_bus_register(c, &error);
    dbus_error_free(&error);
    if (!registered)
        return nullptr;
    // The unique name the bus gave to this connection. It is the name half of the references
    // handed out for nodes, so it must be known before Embed is built.
    adapter->m_name = dbus_bus_get_unique_name(c);
    AtspiAdapter* self = adapter.get();
    // The callbacks are plain C function pointers that get the adapter back through the void
    // pointer. The adapter lives on the heap, so self stays valid when the unique_ptr is moved to
    // the caller. libdbus passes the watches it already has to the add function as soon as it is
    // set, so add_watch() runs during this expression.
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
                // Handled stops libdbus from passing the message on. For a method call that is not
                // handled, libdbus goes on to answer with an error of its own.
                return static_cast<AtspiAdapter*>(a)->handle(m)
                           ? DBUS_HANDLER_RESULT_HANDLED
                           : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
            },
            self, nullptr);
    if (!hooked)
        return nullptr;
    // Embedding is sent, not awaited: the first frame never waits for the registry. Its
    // answer says that there is one to ask about keys.
    DBusMessage* embed =
        dbus_message_new_method_call(registry, root_path, "org.a11y.atspi.Socket", "Embed");
    if (!embed)
        return nullptr;
    DBusMessageIter it;
    dbus_message_iter_init_append(embed, &it);
    // The one argument is the reference to this application's root, from which the registry and
    // readers walk down the tree.
    append_reference(&it, adapter->m_name, root_path);
    DBusPendingCall* call = nullptr;
    // libdbus can report success and still leave call null when the connection is already closed,
    // so both are checked.
    const bool sent =
        dbus_connection_send_with_reply(c, embed, &call, DBUS_TIMEOUT_USE_DEFAULT) && call;
    // The connection holds its own reference to a queued message, so this one is released whether
    // or not the send worked.
    dbus_message_unref(embed);
    if (!sent)
        return nullptr;
    const bool noted = dbus_pending_call_set_notify(
        call, [](DBusPendingCall* p, void* a) { static_cast<AtspiAdapter*>(a)->embedded(p); }, self,
        nullptr);
    // The call is not yet in m_embed_call, so the destructor would not find it and it has to be
    // released here.
    if (!noted) {
        dbus_pending_call_cancel(call);
        dbus_pending_call_unref(call);
        return nullptr;
    }
    adapter->m_embed_call = call;
    // Writes the queued Embed out now instead of waiting for the poll loop to find the socket
    // writable.
    dbus_connection_flush(c);
    return adapter;
}

// The order matters: pending calls are cancelled first so that no notify runs on a dead adapter,
// then libdbus lets go of the callbacks, then the poll loop drops its handlers, and the connection
// is closed last.
AtspiAdapter::~AtspiAdapter() {
    // There is nothing to undo when connect() gave up before a connection was opened.
    if (!m_connection)
        return;
    // No answer comes to an adapter that has gone.
    if (m_embed_call) {
        dbus_pending_call_cancel(m_embed_call);
        dbus_pending_call_unref(m_embed_call);
    }
    for (const auto& [call, ticket] : m_key_calls) {
        dbus_pending_call_cancel(call);
        dbus_pending_call_unref(call);
    }
    // When its functions are replaced, libdbus takes its watches out through the old remove
    // function, which empties the maps by way of remove_watch() and remove_timeout(). The loops
    // below drop the ids still held, whose handlers capture this adapter.
    dbus_connection_set_watch_functions(m_connection, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_connection_set_timeout_functions(m_connection, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
    for (const auto& [watch, id] : m_watch_ids)
        m_watches.remove(id);
    for (const auto& [timeout, id] : m_timeout_ids)
        m_watches.remove_timer(id);
    // A private connection has to be closed before its last reference is dropped; libdbus does not
    // do it on its own.
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
}

bool AtspiAdapter::add_watch(DBusWatch* watch) {
    const unsigned flags = dbus_watch_get_flags(watch);
    // Turns libdbus's flags into poll events. Errors and hang-ups need no request, because poll
    // reports them in any case.
    const short events = static_cast<short>((flags & DBUS_WATCH_READABLE ? POLLIN : 0) |
                                            (flags & DBUS_WATCH_WRITABLE ? POLLOUT : 0));
    // A disabled watch is still registered, with no events asked for, so it has an id that
    // toggle_watch() can find and replace.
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
                          // Only moves bytes between the socket and libdbus's queues. The messages
                          // read are acted on in dispatch(), so leaving that call out would let
                          // them sit there unanswered.
                          dbus_watch_handle(watch, handled);
                          dispatch();
                      });
    // Keyed by the watch and not by its descriptor, because libdbus may keep separate watches for
    // reading and writing on one socket.
    m_watch_ids[watch] = id;
    // False would tell libdbus that memory ran out, and it would then give up on setting the
    // functions.
    return true;
}

void AtspiAdapter::remove_watch(DBusWatch* watch) {
    // A watch that is not in the map is ignored, so removing one twice does nothing the second
    // time.
    if (auto it = m_watch_ids.find(watch); it != m_watch_ids.end()) {
        m_watches.remove(it->second);
        m_watch_ids.erase(it);
    }
}

void AtspiAdapter::toggle_watch(DBusWatch* watch) {
    // The events are fixed when a watch is added, so a change of the enabled flag is made by
    // adding it afresh. The watch gets a new id in the map.
    remove_watch(watch);
    add_watch(watch);
}

// libdbus uses timeouts for pending calls, among other things: without them a registry that never
// answers would leave a key's call open. A disabled timeout is added as a stopped timer.
bool AtspiAdapter::add_timeout(DBusTimeout* timeout) {
    m_timeout_ids[timeout] =
        m_watches.add_timer(std::chrono::milliseconds(dbus_timeout_get_interval(timeout)),
                            dbus_timeout_get_enabled(timeout), [this, timeout] {
                                // When a call runs out of time, this makes libdbus queue an error
                                // as its reply, and dispatch() then delivers it to embedded() or
                                // key_answered().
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
    // Unlike a watch, a timer is changed in place and keeps its id. The interval is read again
    // because libdbus may have changed it along with the enabled flag.
    if (auto it = m_timeout_ids.find(timeout); it != m_timeout_ids.end())
        m_watches.set_timer(it->second,
                            std::chrono::milliseconds(dbus_timeout_get_interval(timeout)),
                            dbus_timeout_get_enabled(timeout));
}

void AtspiAdapter::dispatch() {
    // Each call handles at most one message, and one read from the socket may bring several, so it
    // repeats until the queue is empty. The loop also ends when libdbus reports that it lacks
    // memory.
    while (dbus_connection_dispatch(m_connection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
}

// Runs once, for a reply, an error or a timeout. Only a normal return sets m_registry, and until
// it is set offer_key() turns every key down.
void AtspiAdapter::embedded(DBusPendingCall* call) {
    DBusMessage* reply = dbus_pending_call_steal_reply(call);
    m_registry = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    if (reply)
        dbus_message_unref(reply);
    // Releases the reference obtained when the call was sent. Clearing m_embed_call keeps the
    // destructor from cancelling and releasing it a second time.
    dbus_pending_call_unref(call);
    m_embed_call = nullptr;
}

namespace {

// What the registry is told of a key: the X keysym naming it, and the string a toolkit gives
// with it (what it types, else the keysym's name).
struct KeyName {
    // 0 means that the key has no name here, and offer_key() then does not send it.
    std::uint32_t keysym = 0;
    std::string text;
    bool is_text = false;
};

std::string utf8_of(char32_t c) {
    std::string out;
    res::append_utf8(out, c);
    return out;
}

// Latin-1 characters are their own keysyms; others are the Unicode keysyms.
std::uint32_t keysym_of_character(char32_t c) {
    // For example é (U+00E9) stays 0xE9, while € (U+20AC) becomes 0x010020AC. The control ranges
    // below 0x20 and from 0x7F to 0x9F are not characters of their own keysym and take the Unicode
    // form.
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF) ? c : 0x01000000u | c;
}

KeyName key_name(const driver::Event& e) {
    using driver::Key;
    // A text event already carries the finished character, so neither the key nor the modifiers
    // are looked at.
    if (e.type == driver::EventType::text)
        return {keysym_of_character(e.ch), utf8_of(e.ch), true};
    const auto k = static_cast<std::uint32_t>(e.key);
    // Keys in this range have their ASCII code as their value. Space, 0x20, is left out here and
    // has its own case below.
    if (k > 0x20 && k < 0x7F) {
        char c = static_cast<char>(k);
        // The key value does not reflect Shift, so a letter is raised here: Shift with 'a' gives
        // keysym 0x41 and "A". Other characters are passed on as they are.
        if ((e.mods & driver::mod_shift) && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // With Ctrl or Alt held the key is a command and types nothing, so it is not marked as
        // text although it still has a string.
        return {static_cast<std::uint32_t>(static_cast<unsigned char>(c)), std::string(1, c),
                !(e.mods & (driver::mod_ctrl | driver::mod_alt))};
    }
    if (k >= static_cast<std::uint32_t>(Key::f1) && k <= static_cast<std::uint32_t>(Key::f12)) {
        // Relies on f1 to f12 being consecutive values of Key, as the X keysyms for them are: F5
        // gives n = 4, so 0xFFC2 and "F5".
        const std::uint32_t n = k - static_cast<std::uint32_t>(Key::f1);
        return {0xFFBE + n, "F" + std::to_string(n + 1), false};
    }
    switch (e.key) {
    case Key::backspace:
        return {0xFF08, "BackSpace", false};
    case Key::tab:
        return {0xFF09, "Tab", false};
    case Key::enter:
        return {0xFF0D, "Return", false};
    case Key::escape:
        return {0xFF1B, "Escape", false};
    case Key::space:
        return {0x20, " ", true};
    case Key::left:
        return {0xFF51, "Left", false};
    case Key::up:
        return {0xFF52, "Up", false};
    case Key::right:
        return {0xFF53, "Right", false};
    case Key::down:
        return {0xFF54, "Down", false};
    case Key::home:
        return {0xFF50, "Home", false};
    case Key::end:
        return {0xFF57, "End", false};
    case Key::page_up:
        return {0xFF55, "Page_Up", false};
    case Key::page_down:
        return {0xFF56, "Page_Down", false};
    case Key::insert:
        return {0xFF63, "Insert", false};
    case Key::del:
        return {0xFFFF, "Delete", false};
    case Key::shift:
        return {0xFFE1, "Shift_L", false};
    case Key::ctrl:
        return {0xFFE3, "Control_L", false};
    case Key::alt:
        return {0xFFE9, "Alt_L", false};
    default:
        // The empty name, with keysym 0, covers the keys that have no case here.
        return {};
    }
}

// The X modifier mask of the driver's modifiers.
std::uint32_t x_modifiers(std::uint8_t mods) {
    // These are X's bits for Shift, Control and Mod1, which is where Alt usually sits: Shift with
    // Alt gives 1 + 8 = 9.
    return (mods & driver::mod_shift ? 1u : 0u) | (mods & driver::mod_ctrl ? 4u : 0u) |
           (mods & driver::mod_alt ? 8u : 0u);
}

// How long libdbus keeps a key's call; the window manager stops waiting long before.
constexpr int key_call_timeout_ms = 1000;

} // namespace

// True means that the registry has been asked and that key_verdict() will be called later with the
// same ticket. False means that no verdict will come, so the caller must deal with the key itself
// at once. The call does not wait for the answer.
bool AtspiAdapter::offer_key(const driver::Event& key, std::uint64_t ticket) {
    // Without a registry that answered Embed there is nobody to ask, and on a lost connection no
    // answer could come.
    if (!m_connection || !m_registry || !dbus_connection_get_is_connected(m_connection))
        return false;
    const KeyName name = key_name(key);
    if (name.keysym == 0)
        return false;
    DBusMessage* m =
        dbus_message_new_method_call(registry, "/org/a11y/atspi/registry/deviceeventcontroller",
                                     "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
    if (!m)
        return false;
    // Pressed (0) or released (1), keysym, hardware code, X modifier mask, time in
    // milliseconds, string, whether it types text. The registry takes the codes and the
    // modifiers as 16-bit integers, (uinnisb), whatever its introspection says, and answers
    // any other struct with an error.
    const dbus_uint32_t type = key.type == driver::EventType::key_up ? 1 : 0;
    const auto id = static_cast<dbus_int32_t>(name.keysym);
    const auto code = static_cast<dbus_int16_t>(key.code);
    const auto modifiers = static_cast<dbus_int16_t>(x_modifiers(key.mods));
    // The mask keeps the low 31 bits so that the time fits a signed 32-bit integer and is never
    // negative. It wraps to 0 about every 25 days, and as it comes from the steady clock only
    // differences between times mean anything.
    const auto time =
        static_cast<dbus_int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count() &
                                  0x7FFFFFFF);
    const char* text = name.text.c_str();
    // libdbus reads a boolean as a 32-bit dbus_bool_t, so the address of the one-byte bool must
    // not be passed.
    const dbus_bool_t is_text = name.is_text;
    DBusMessageIter it, fields;
    dbus_message_iter_init_append(m, &it);
    // The seven fields have to be appended in exactly this order and with these types, as they
    // make up the signature the registry checks.
    dbus_message_iter_open_container(&it, DBUS_TYPE_STRUCT, nullptr, &fields);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_UINT32, &type);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT32, &id);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT16, &code);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT16, &modifiers);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT32, &time);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &text);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_BOOLEAN, &is_text);
    dbus_message_iter_close_container(&it, &fields);
    DBusPendingCall* call = nullptr;
    const bool sent =
        dbus_connection_send_with_reply(m_connection, m, &call, key_call_timeout_ms) && call;
    dbus_message_unref(m);
    if (!sent)
        return false;
    // The ticket is stored before the notify is set, so that key_answered() can find it whenever
    // it runs. From here on the map holds the reference to the call, until the answer or the
    // destructor releases it.
    m_key_calls[call] = ticket;
    const bool noted = dbus_pending_call_set_notify(
        call, [](DBusPendingCall* p, void* a) { static_cast<AtspiAdapter*>(a)->key_answered(p); },
        this, nullptr);
    if (!noted) {
        m_key_calls.erase(call);
        dbus_pending_call_cancel(call);
        dbus_pending_call_unref(call);
        return false;
    }
    return true;
}

void AtspiAdapter::key_answered(DBusPendingCall* call) {
    const auto found = m_key_calls.find(call);
    DBusMessage* reply = dbus_pending_call_steal_reply(call);
    // An error (no listener, no registry, no answer in time) consumes nothing.
    dbus_bool_t consumed = FALSE;
    // The answer counts only if it is a normal return holding a boolean. A return with other
    // arguments resets consumed, so the key goes on to the application.
    if (reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        !dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &consumed, DBUS_TYPE_INVALID))
        consumed = FALSE;
    if (reply)
        dbus_message_unref(reply);
    // The call pointer served as the key of the map and must not be used after this; the iterator
    // found above stays good.
    dbus_pending_call_unref(call);
    if (found == m_key_calls.end())
        return;
    const std::uint64_t ticket = found->second;
    // The entry goes before the verdict is given, so that the map is already in order if the
    // receiver offers another key from inside key_verdict().
    m_key_calls.erase(found);
    key_verdict(ticket, consumed != FALSE);
}

// The events must describe the step from the stored tree to the new one. The new tree is put in
// place before any signal is sent, so a reader that asks back on a signal is answered from the new
// state.
void AtspiAdapter::update(const Tree& tree, const std::vector<Event>& events) {
    // The old tree is kept until the events are done, because a text event does not say what
    // changed and the two texts have to be compared.
    const Tree before = std::move(m_tree);
    m_tree = tree;
    for (const Event& e : events) {
        if (e.kind == EventKind::text)
            emit_text_change(before.find(e.node), m_tree.find(e.node));
        else
            emit(e);
    }
    // Pushes the signals out at once, so that a reader hears of the change without waiting for the
    // poll loop's next turn.
    dbus_connection_flush(m_connection);
}

// A reader is told what went and what came in between the part the old and the new text
// share at their start and the part they share at their end, in characters.
void AtspiAdapter::emit_text_change(const Node* before, const Node* after) {
    // A node that is no longer in the new tree has no text to report. A node missing from the old
    // one is treated as having had empty text, so its whole text comes out as inserted.
    if (!after)
        return;
    // Splits the text into one string per character, so that the comparison cannot cut through a
    // multi-byte character and the indexes are the character offsets AT-SPI uses. Testing for an
    // empty list keeps a stray continuation byte at the start from calling back() on nothing.
    auto characters = [](const std::string& text) {
        std::vector<std::string> out;
        for (const char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || out.empty())
                out.emplace_back(1, c);
            else
                out.back().push_back(c);
        return out;
    };
    const std::vector<std::string> old_text = characters(before ? before->text : std::string());
    const std::vector<std::string> new_text = characters(after->text);
    std::size_t head = 0, tail = 0;
    // From "abc" to "abXc" the shared head is "ab", 2 characters, and the shared tail is "c", so
    // nothing went and one character, "X", came in at offset 2.
    while (head < old_text.size() && head < new_text.size() && old_text[head] == new_text[head])
        ++head;
    // The tail may only use what the head left over, or the two would overlap where characters
    // repeat. From "aa" to "aaa" the head takes both old characters, the tail stays 0, and one "a"
    // is inserted at 2.
    while (tail < old_text.size() - head && tail < new_text.size() - head &&
           old_text[old_text.size() - 1 - tail] == new_text[new_text.size() - 1 - tail])
        ++tail;
    auto span = [&](const std::vector<std::string>& text) {
        std::string part;
        for (std::size_t i = head; i < text.size() - tail; ++i)
            part += text[i];
        return part;
    };
    const std::string path = path_of(m_tree, after->id);
    // The deletion is sent before the insertion, so a reader that applies them in turn goes from
    // the old text to the new. Both start at head, the offset where the texts part. Equal texts
    // send nothing.
    if (const std::size_t gone = old_text.size() - head - tail; gone > 0)
        send_signal(path, "TextChanged", "delete", static_cast<int>(head), static_cast<int>(gone),
                    span(old_text));
    if (const std::size_t came = new_text.size() - head - tail; came > 0)
        send_signal(path, "TextChanged", "insert", static_cast<int>(head), static_cast<int>(came),
                    span(new_text));
}

// Sends an event that carries text in its variant. The body has the same form as in emit():
// detail, two integers, a variant and a dictionary of properties, which is left empty here.
void AtspiAdapter::send_signal(const std::string& path, const char* member,
                               const std::string& detail, int detail1, int detail2,
                               const std::string& text) {
    DBusMessage* signal =
        dbus_message_new_signal(path.c_str(), "org.a11y.atspi.Event.Object", member);
    if (!signal)
        return;
    DBusMessageIter it, v, props;
    dbus_message_iter_init_append(signal, &it);
    append_string(&it, detail);
    const dbus_int32_t d1 = detail1, d2 = detail2;
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &d1);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &d2);
    dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "s", &v);
    append_string(&v, text);
    dbus_message_iter_close_container(&it, &v);
    // An empty array still carries its element signature, so it must be opened and closed even
    // with nothing in it for the body to have the type readers expect.
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &props);
    dbus_message_iter_close_container(&it, &props);
    dbus_connection_send(m_connection, signal, nullptr);
    dbus_message_unref(signal);
}

void AtspiAdapter::emit(const Event& e) {
    const char* interface = "org.a11y.atspi.Event.Object";
    const char* member = nullptr;
    std::string detail;
    int detail1 = 0;
    // Stays no_node except for the two events about children, and so decides below what the
    // variant holds.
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
        return; // emit_text_change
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
        // Only these three states are passed on. For any other the detail stays empty and the
        // event is dropped below.
        detail = e.state == state::enabled    ? "enabled"
                 : e.state == state::visible  ? "showing"
                 : e.state == state::expanded ? "expanded"
                                              : "";
        detail1 = e.on;
        if (detail.empty())
            return;
        break;
    }
    // Works for a node that has just been removed as well, since its path is made from the id
    // alone.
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
    // An event about a child carries a reference to it; the others carry a plain 0, because the
    // variant has to hold something.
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

// True means that the message was a call on the accessibility objects and has been dealt with
// here, errors included. False leaves it to libdbus. Most answers are built by a long chain of
// tests on interface and member, and the reply is sent in one place at the end.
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
    // Within this prefix even a path that names no node is answered here, with an error, so that a
    // reader holding a stale reference learns that the object has gone.
    if (!path || std::strncmp(path, object_prefix, std::strlen(object_prefix)) != 0)
        return false;
    const Node* n = node_at(m_tree, path);
    const char* interface = dbus_message_get_interface(m);
    const char* member = dbus_message_get_member(m);
    if (!interface || !member)
        return false;
    DBusMessage* reply = nullptr;
    // Compares the interface as well as the member, because names such as GetAttributes and
    // GetName mean different things on different interfaces.
    auto is = [&](const char* i, const char* name) {
        return std::strcmp(interface, i) == 0 && std::strcmp(member, name) == 0;
    };
    // The root has no parent in the tree, so its parent is given as the registry's own root, which
    // embeds the application.
    auto parent_ref = [&](DBusMessageIter* it, const Node& node) {
        if (node.parent == no_node)
            append_reference(it, registry, root_path);
        else
            append_reference(it, m_name, path_of(m_tree, node.parent));
    };
    // The highlighted children of a menu bar or a pull-down (one at most).
    std::vector<NodeId> selected;
    if (n && has_selection(*n))
        for (NodeId child : n->children)
            if (const Node* c = m_tree.find(child); c && highlighted(*c))
                selected.push_back(child);
    // This and property() use n without a check. They are called only in branches after the one
    // for a null n, and must stay there.
    auto child_at = [&](dbus_int32_t index) -> const Node* {
        return index >= 0 && index < static_cast<dbus_int32_t>(n->children.size())
                   ? m_tree.find(n->children[index])
                   : nullptr;
    };
    auto reply_bool = [&](bool value) {
        const dbus_bool_t b = value;
        DBusMessage* r = dbus_message_new_method_return(m);
        dbus_message_append_args(r, DBUS_TYPE_BOOLEAN, &b, DBUS_TYPE_INVALID);
        return r;
    };
    // Appends the value as a variant and returns true, or returns false without having appended
    // anything. Get and GetAll both depend on that, and a new property must keep to it.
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
                append_variant(it, DBUS_TYPE_INT32, "i", dbus_int32_t{utf8_length(n->text)});
            else if (!std::strcmp(name, "CaretOffset"))
                append_variant(it, DBUS_TYPE_INT32, "i", static_cast<dbus_int32_t>(n->caret));
            else
                return false;
            return true;
        }
        if (std::strcmp(iface, selection_interface) == 0 && has_selection(*n)) {
            // Compared without regard to case, so a reader that asks for "nSelectedChildren" is
            // answered too.
            if (strcasecmp(name, "NSelectedChildren") != 0)
                return false;
            append_variant(it, DBUS_TYPE_INT32, "i", static_cast<dbus_int32_t>(selected.size()));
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
            // The reply is already a method return at this point and cannot be turned into an
            // error, so it is released and an error message takes its place.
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
            // A property appears in GetAll only if its name is in this list and property() answers
            // for it on the interface asked for.
            for (const char* name : {"Name", "Description", "Parent", "ChildCount", "Locale",
                                     "AccessibleId", "ToolkitName", "Version", "AtspiVersion", "Id",
                                     "CharacterCount", "CaretOffset", "NSelectedChildren"}) {
                // A dictionary entry needs its key written before its value and cannot be taken
                // back once opened. Each property is therefore first tried on a throwaway message,
                // and the entry is opened only if it exists.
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
        // Starts at -1 so that a call whose argument cannot be read ends in the null reference,
        // like an index out of range.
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
        // Stays -1 if no parent is found in the tree, as for the root.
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
        // The low word goes first: a reader takes state 39 from bit 7 of the second number.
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
        // The node without a parent is the application itself. Every other node has a place on the
        // screen and so offers Component.
        append_string(&array, n->parent == no_node ? application_interface : component_interface);
        if (has_action(n->role))
            append_string(&array, action_interface);
        // The tests here are the same ones that guard the methods further down, so an interface
        // should be added or withdrawn in both places together.
        if (n->caret >= 0)
            append_string(&array, text_interface);
        if (has_editable_text(*n))
            append_string(&array, editable_text_interface);
        if (has_selection(*n))
            append_string(&array, selection_interface);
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
        // Nodes store only which label they are labelled by, so the reverse direction is found by
        // going through the whole tree.
        for (const Node& other : m_tree.nodes()) {
            if (other.labelled_by != n->id)
                continue;
            // The relation is opened at the first match and gathers every labelled node as a
            // target. A node that labels nothing thus gets no empty relation, and labels remembers
            // whether there is one to close.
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
        // A node has at most one action, NActions being 1, so the index sent with the call is not
        // read.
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
        // n points into m_tree, which update() replaces, so nothing after this call may use it.
        const dbus_bool_t done = activate(n->id);
        reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &done, DBUS_TYPE_INVALID);
    } else if (is(text_interface, "GetText") && n->caret >= 0) {
        dbus_int32_t start = 0, end = -1;
        dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                              DBUS_TYPE_INVALID);
        // Both ends count characters and are brought into range first: a negative or too large end
        // means the end of the text, and a start past the end gives an empty string. For a text of
        // 5 characters, 2 and -1 become 2 and 5.
        const dbus_int32_t size = utf8_length(n->text);
        if (end < 0 || end > size)
            end = size;
        start = std::max<dbus_int32_t>(0, std::min(start, end));
        const std::size_t from = utf8_byte(n->text, start);
        const std::string part = n->text.substr(from, utf8_byte(n->text, end) - from);
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it;
        dbus_message_iter_init_append(reply, &it);
        append_string(&it, part);
    } else if (std::strcmp(interface, editable_text_interface) == 0 && has_editable_text(*n) &&
               (is(editable_text_interface, "SetTextContents") ||
                is(editable_text_interface, "InsertText") ||
                is(editable_text_interface, "DeleteText") ||
                is(editable_text_interface, "CutText") || is(editable_text_interface, "CopyText") ||
                is(editable_text_interface, "PasteText"))) {
        using Kind = TextEdit::Kind;
        TextEdit edit;
        // The default of -1 for the second number means no limit, both as a length and as an end.
        dbus_int32_t first = 0, second = -1;
        const char* text = "";
        bool read = false;
        if (!std::strcmp(member, "SetTextContents")) {
            read = dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
            // The range 0 to -1 becomes the whole text through the rule for an end before its
            // start below.
            edit = {Kind::replace, 0, -1, text};
        } else if (!std::strcmp(member, "InsertText")) {
            read = dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_STRING,
                                         &text, DBUS_TYPE_INT32, &second, DBUS_TYPE_INVALID);
            // An equal begin and end makes the replacement a pure insertion, as nothing lies
            // between them. PasteText uses the same form.
            edit = {Kind::replace, first, first, text};
            // The length counts bytes; a character it cuts through falls away.
            if (second >= 0 && static_cast<std::size_t>(second) < edit.text.size())
                edit.text.resize(static_cast<std::size_t>(second));
        } else if (!std::strcmp(member, "PasteText")) {
            read = dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INVALID);
            edit = {Kind::paste, first, first, {}};
        } else {
            read = dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &first, DBUS_TYPE_INT32,
                                         &second, DBUS_TYPE_INVALID);
            edit = {!std::strcmp(member, "DeleteText") ? Kind::replace
                    : !std::strcmp(member, "CutText")  ? Kind::cut
                                                       : Kind::copy,
                    first,
                    second,
                    {}};
        }
        // An end before the start (-1) reaches the end of the text.
        if (edit.end < edit.begin)
            edit.end = std::numeric_limits<int>::max();
        // Arguments that could not be read never reach edit_text(), and the caller is told false.
        const bool done = read && edit_text(n->id, edit);
        // CopyText returns nothing in AT-SPI, so its reply has no body; the other five methods
        // answer with a boolean.
        reply = edit.kind == Kind::copy && std::strcmp(member, "CopyText") == 0
                    ? dbus_message_new_method_return(m)
                    : reply_bool(done);
    } else if (std::strcmp(interface, selection_interface) == 0 && has_selection(*n)) {
        dbus_int32_t index = -1;
        dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
        if (!std::strcmp(member, "GetSelectedChild")) {
            reply = dbus_message_new_method_return(m);
            DBusMessageIter it;
            dbus_message_iter_init_append(reply, &it);
            // The index counts the selected children here, so with one highlighted item only 0
            // finds it. In the two branches below it counts all the children.
            if (index >= 0 && index < static_cast<dbus_int32_t>(selected.size()))
                append_reference(&it, m_name, path_of(m_tree, selected[index]));
            else
                append_reference(&it, "", null_path);
        } else if (!std::strcmp(member, "IsChildSelected")) {
            const Node* c = child_at(index);
            reply = reply_bool(c && highlighted(*c));
        } else if (!std::strcmp(member, "SelectChild")) {
            const Node* c = child_at(index);
            reply = reply_bool(c && select(c->id));
        } else {
            // A menu always has its highlight while it is in use: nothing is taken away, and
            // one item at most is highlighted.
            reply = reply_bool(false);
        }
    } else if ((is(text_interface, "GetStringAtOffset") || is(text_interface, "GetTextAtOffset")) &&
               n->caret >= 0) {
        // GetTextAtOffset numbers its boundaries character, word start and end, sentence start
        // and end, line start and end; GetStringAtOffset its granularities as piece_at does.
        dbus_int32_t offset = 0;
        dbus_uint32_t kind = 0;
        dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &offset, DBUS_TYPE_UINT32, &kind,
                              DBUS_TYPE_INVALID);
        // Start and end boundaries of the same unit fall together: kinds 1 and 2 both mean a word,
        // and anything from 3 up gives the whole text.
        const std::uint32_t granularity = std::strcmp(member, "GetTextAtOffset") != 0 ? kind
                                          : kind == 0                                 ? 0
                                          : kind <= 2                                 ? 1
                                                                                      : 3;
        // Offsets count characters; the piece is found in the text's bytes.
        const std::size_t at = utf8_byte(n->text, std::max<dbus_int32_t>(offset, 0));
        const auto [start, end] = piece_at(n->text, static_cast<dbus_int32_t>(at), granularity);
        // Turns the byte where the piece starts back into a character offset by counting the
        // characters before it.
        const int first = utf8_length(n->text.substr(0, start));
        // For "aéb" and offset 1 the piece found is only the byte at 1. The first character is 1,
        // so stop becomes the byte where character 2 begins, 3, and the part is the whole "é" with
        // offsets 1 and 2. At the end of the text the part is empty and both offsets equal its
        // length.
        const std::size_t stop = granularity == 0 ? utf8_byte(n->text, first + 1) : end;
        const std::string part = n->text.substr(start, stop - start);
        const auto from = static_cast<dbus_int32_t>(first);
        const auto to = static_cast<dbus_int32_t>(utf8_length(n->text.substr(0, stop)));
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it;
        dbus_message_iter_init_append(reply, &it);
        append_string(&it, part);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &from);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &to);
    } else if (is(text_interface, "GetCharacterAtOffset") && n->caret >= 0) {
        dbus_int32_t offset = -1;
        dbus_message_get_args(m, nullptr, DBUS_TYPE_INT32, &offset, DBUS_TYPE_INVALID);
        // 0 is the answer for an offset outside the text and for a call whose argument could not
        // be read, since offset then stays -1.
        const dbus_int32_t c = offset >= 0 && offset < utf8_length(n->text)
                                   ? character_at(n->text, utf8_byte(n->text, offset))
                                   : 0;
        reply = dbus_message_new_method_return(m);
        dbus_message_append_args(reply, DBUS_TYPE_INT32, &c, DBUS_TYPE_INVALID);
    } else if ((is(text_interface, "GetAttributeRun") || is(text_interface, "GetAttributes")) &&
               n->caret >= 0) {
        // A field's text is all of one style and carries no attributes: one run of none.
        const dbus_int32_t from = 0, to = utf8_length(n->text);
        reply = dbus_message_new_method_return(m);
        DBusMessageIter it, dict;
        dbus_message_iter_init_append(reply, &it);
        dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{ss}", &dict);
        dbus_message_iter_close_container(&it, &dict);
        // The run reaches over the whole text whatever offset was asked for, so a reader needs no
        // second call to find where the attributes change.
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
        // Start and end are both the caret, which makes an empty range that agrees with the count
        // of 0 given by GetNSelections.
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
        // Also reached by a known method on a node that does not offer its interface, such as
        // GetText on a button, because the guards on the branches above let it through.
        reply = dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_METHOD, member);
    }
    if (reply) {
        // Only queues the reply, which the poll loop writes out as the socket allows. The
        // connection keeps its own reference, so ours is released next.
        dbus_connection_send(m_connection, reply, nullptr);
        dbus_message_unref(reply);
    }
    return true;
}

} // namespace pm::a11y
