/*
 * Gives the tests their own connection to the X server, through which they read window properties,
 * focus and screen saver state and act as the desktop. Queries wait for their reply and fall back
 * to an empty value or XCB_NONE when it fails, while the calls that change something end in a
 * round trip, so the server has handled them on return. They all share one connection and screen,
 * set by the constructor, so connected() must be true before any other call. The settings calls
 * also share one window: start it, change it, then stop it.
 */
#include "x11_test_client.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/screensaver.h>

namespace pm::driver::testing {

namespace {

// XCB hands out replies as malloc'd blocks that the caller must release with free, so the default
// delete would be wrong for them.
template <typename T> struct FreeReply {
    void operator()(T* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

// Writes the low `bytes` bytes of the value in the chosen order. For 0x0102 in 2 bytes, big-endian
// shifts by 8 then 0 and gives 01 02; little-endian shifts by 0 then 8 and gives 02 01.
void put_number(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes, bool big_endian) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = big_endian ? 8 * (bytes - 1 - i) : 8 * i;
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

} // namespace

// The first byte announces the order of the numbers that follow, so it and put_number must get the
// same flag. At 96 dpi the value is 96 * 1024 = 98304, stored little-endian as 00 80 01 00, and
// the whole block is 32 bytes.
std::vector<std::uint8_t> xsettings_with_dpi(std::int32_t dpi_1024ths, bool big_endian) {
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(big_endian), 0, 0, 0};
    put_number(out, 1, 4, big_endian); // serial
    put_number(out, 1, 4, big_endian); // one setting
    out.insert(out.end(), {0, 0});     // an integer
    const std::string name = "Xft/DPI";
    put_number(out, static_cast<std::uint32_t>(name.size()), 2, big_endian);
    out.insert(out.end(), name.begin(), name.end());
    // The 7 bytes of the name need one byte of padding to reach 8; a name of another length would
    // need a different amount.
    out.push_back(0); // to four bytes
    put_number(out, 0, 4, big_endian);
    put_number(out, static_cast<std::uint32_t>(dpi_1024ths), 4, big_endian);
    return out;
}

TestClient::TestClient() {
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c)) {
        // xcb_connect returns an object even on failure, and it must be released too. The members
        // stay null, which is what connected() reports.
        xcb_disconnect(c);
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_connection = c;
    // Points into the connection's own setup data, so it is valid only until the disconnect and
    // must not be freed.
    m_screen = screens.data;
}

TestClient::~TestClient() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

// The server handles a connection's requests in order, so once this reply is in, all requests sent
// before it have been carried out. The reply's content is of no interest.
void TestClient::sync() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// The 0 asks the server to create the atom if it does not exist yet, so XCB_NONE means a failed
// request, not an unknown name.
xcb_atom_t TestClient::atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::string TestClient::text(xcb_window_t window, const char* property) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, atom(property),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                               nullptr));
    // A missing property has format 0, so this one test covers both absence and items of another
    // size. The length limit above counts 4-byte units, so up to 262144 bytes are fetched.
    if (!reply || reply->format != 8)
        return {};
    // The value carries no terminating zero, so the length must come from the reply.
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<std::uint32_t> TestClient::cardinals(xcb_window_t window, const char* property) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, atom(property),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                               nullptr));
    if (!reply || reply->format != 32)
        return {};
    // The value length is in bytes: 16 bytes make 4 items. They are copied out because the reply
    // is freed on return.
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(items,
                                      items + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_atom_t TestClient::type_of(xcb_window_t window, const char* property) {
    // Asks for zero length, as the reply names the type without any data; for a property the
    // window lacks the type is XCB_NONE.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    return reply ? reply->type : XCB_NONE;
}

bool TestClient::override_redirect(xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->override_redirect;
}

// Searches only the direct children of the root, in stacking order from the bottom, so among equal
// titles the lowest window wins. A window without the property reads as empty text, so an empty
// title would match it.
xcb_window_t TestClient::window_named(const std::string& title) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr));
    if (!tree)
        return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (text(children[i], "_NET_WM_NAME") == title)
            return children[i];
    return XCB_NONE;
}

std::string TestClient::focused_title() {
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // These two values are special focus states rather than windows, so no property can be read
    // from them.
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return {};
    return text(reply->focus, "_NET_WM_NAME");
}

void TestClient::set_resources(const char* resources) {
    if (resources)
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root,
                            XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(std::strlen(resources)), resources);
    else
        xcb_delete_property(m_connection, m_screen->root, XCB_ATOM_RESOURCE_MANAGER);
    sync();
}

void TestClient::start_settings_manager(int dpi) {
    m_settings_window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_settings_window, m_screen->root, 0, 0,
                      1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The settings are in place before the selection is taken and announced, so a client that
    // reacts at once finds them to read.
    change_settings_dpi(dpi);
    const xcb_atom_t selection = atom("_XSETTINGS_S0");
    xcb_set_selection_owner(m_connection, m_settings_window, selection, XCB_CURRENT_TIME);
    // As ICCCM's managers announce themselves.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_screen->root;
    message.type = atom("MANAGER");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = selection;
    message.data.data32[2] = m_settings_window;
    // Reaches the clients that selected structure events on the root window, which is how they
    // learn of a manager that starts after them.
    xcb_send_event(m_connection, 0, m_screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    sync();
}

// Needs the window made by start_settings_manager. A dpi of 0 writes just the 12-byte header with
// a count of zero settings, which differs from having no manager at all. Replacing the property
// notifies the clients that watch the window.
void TestClient::change_settings_dpi(int dpi) {
    const std::vector<std::uint8_t> settings =
        dpi ? xsettings_with_dpi(dpi * 1024)
            : std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    const xcb_atom_t property = atom("_XSETTINGS_SETTINGS");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_settings_window, property, property,
                        8, static_cast<std::uint32_t>(settings.size()), settings.data());
    sync();
}

void TestClient::stop_settings_manager() {
    // Destroying the window also makes the server drop its ownership of the selection, so no
    // separate release is needed.
    xcb_destroy_window(m_connection, m_settings_window);
    m_settings_window = XCB_NONE;
    sync();
}

void TestClient::ping(xcb_window_t window, std::uint32_t time) {
    // Answers go to the root window, to whoever listens there.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Must come before the ping is sent, or an early answer would not be delivered to this
    // connection.
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("_NET_WM_PING");
    message.data.data32[1] = time;
    message.data.data32[2] = window;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    sync();
}

// Empties the event queue and drops whatever is not the awaited answer. An answer is therefore
// reported once: a second call with the same time returns false unless another has come.
bool TestClient::pong_came(xcb_window_t window, std::uint32_t time) {
    const xcb_atom_t protocols = atom("WM_PROTOCOLS"), ping = atom("_NET_WM_PING");
    bool came = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // Sent events have the top bit set in their type, so a client message arrives as 161
        // instead of 33; the mask removes that bit.
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            came = came || (message->window == m_screen->root && message->type == protocols &&
                            message->data.data32[0] == ping && message->data.data32[1] == time &&
                            message->data.data32[2] == window);
        }
        std::free(event);
    }
    return came;
}

bool TestClient::start_screen_saver_soon() {
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return false;
    // Sets the idle timeout to one second; the saver starts only if no input comes in that time,
    // so callers have to poll screen_saver_on().
    xcb_set_screen_saver(m_connection, 1, 0, XCB_BLANKING_DEFAULT, XCB_EXPOSURES_DEFAULT);
    sync();
    return true;
}

bool TestClient::screen_saver_on() {
    Reply<xcb_screensaver_query_info_reply_t> reply(xcb_screensaver_query_info_reply(
        m_connection, xcb_screensaver_query_info(m_connection, m_screen->root), nullptr));
    return reply && reply->state == XCB_SCREENSAVER_STATE_ON;
}

void TestClient::reset_screen_saver() {
    // A value of -1 restores the server's default for timeout and interval; the forced reset then
    // ends a saver that is already running.
    xcb_set_screen_saver(m_connection, -1, -1, XCB_BLANKING_DEFAULT, XCB_EXPOSURES_DEFAULT);
    xcb_force_screen_saver(m_connection, XCB_SCREEN_SAVER_RESET);
    sync();
}

} // namespace pm::driver::testing
