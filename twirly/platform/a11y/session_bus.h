// Where the session bus is said to be, found without a connection.
#pragma once

#include <string>

namespace pm::a11y {

// The session bus's address: DBUS_SESSION_BUS_ADDRESS (`env_address`), else the socket
// `runtime_dir`/bus when it exists; empty when neither is given, or the environment says
// "disabled:".
std::string session_bus_address(const char* env_address, const char* runtime_dir);

} // namespace pm::a11y
