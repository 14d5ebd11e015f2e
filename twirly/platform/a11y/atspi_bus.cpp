/*
 * Works out where the accessibility bus is. An address from the display is returned as it stands,
 * with no bus contacted. Otherwise one private session connection is opened, registered and asked
 * two questions in turn, whether accessibility is enabled and then the address, and it is closed
 * on return whatever the outcome. The calls block, so the caller waits for the answers.
 */
#include "a11y/atspi_bus.h"
#include "a11y/session_bus.h"

#include <cstdlib>
#include <memory>

#include <dbus/dbus.h>

namespace pm::a11y {

namespace {

// The session bus answers at once or not at all: it is a local daemon.
constexpr int reply_timeout_ms = 250;

// libdbus wants a private connection closed by its owner before the last reference is dropped, so
// the order of the two calls matters.
struct ConnectionCloser {
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A call to the accessibility bus's owner that never starts it.
Message call(const char* interface, const char* method) {
    Message m(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", interface, method));
    if (!m)
        return nullptr;
    // Without this the bus daemon could launch the service that owns the name just to answer.
    dbus_message_set_auto_start(m.get(), FALSE);
    return m;
}

// Consumes the request and passes a null one through as a null reply, so callers check only the
// reply. An error reply or a timeout comes back as null too, and the error's text is dropped.
Message send(DBusConnection* c, Message m) {
    if (!m)
        return nullptr;
    DBusError error;
    dbus_error_init(&error);
    Message reply(dbus_connection_send_with_reply_and_block(c, m.get(), reply_timeout_ms, &error));
    dbus_error_free(&error);
    return reply;
}

bool accessibility_enabled(DBusConnection* c) {
    Message m = call(DBUS_INTERFACE_PROPERTIES, "Get");
    const char* interface = "org.a11y.Status";
    const char* property = "IsEnabled";
    if (!m || !dbus_message_append_args(m.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                        &property, DBUS_TYPE_INVALID))
        return false;
    Message reply = send(c, std::move(m));
    DBusMessageIter it, variant;
    // The property arrives wrapped in a variant, so both the wrapper and the value inside are
    // type-checked before the value is read.
    if (!reply || !dbus_message_iter_init(reply.get(), &it) ||
        dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT)
        return false;
    dbus_message_iter_recurse(&it, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_BOOLEAN)
        return false;
    // libdbus writes a 32-bit dbus_bool_t here; a C++ bool could be too small to hold it.
    dbus_bool_t enabled = FALSE;
    dbus_message_iter_get_basic(&variant, &enabled);
    return enabled;
}

std::string bus_address(DBusConnection* c) {
    Message reply = send(c, call("org.a11y.Bus", "GetAddress"));
    const char* address = nullptr;
    DBusError error;
    dbus_error_init(&error);
    const bool read = reply && dbus_message_get_args(reply.get(), &error, DBUS_TYPE_STRING,
                                                     &address, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    // The text belongs to the reply, so it is copied into the returned string before the reply is
    // released.
    return read && address ? address : "";
}

} // namespace

std::string find_accessibility_bus(const std::string& from_display) {
    if (!from_display.empty())
        return from_display;
    const std::string session = session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                    std::getenv("XDG_RUNTIME_DIR"));
    if (session.empty())
        return {};
    DBusError error;
    dbus_error_init(&error);
    // A private connection: libdbus's shared session connection would autolaunch a bus.
    Connection c(dbus_connection_open_private(session.c_str(), &error));
    dbus_error_free(&error);
    if (!c)
        return {};
    // Keeps libdbus from ending the whole process if the session bus drops this connection.
    dbus_connection_set_exit_on_disconnect(c.get(), FALSE);
    dbus_error_init(&error);
    // The bus expects this greeting before any other message, so it must come ahead of both
    // questions.
    const bool registered = dbus_bus_register(c.get(), &error);
    dbus_error_free(&error);
    if (!registered || !accessibility_enabled(c.get()))
        return {};
    return bus_address(c.get());
}

} // namespace pm::a11y
