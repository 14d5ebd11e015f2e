#include "a11y/session_bus.h"

#include <sys/stat.h>

#include <cstring>

namespace pm::a11y {

std::string session_bus_address(const char* env_address, const char* runtime_dir) {
    // "disabled:" is how a session says it has no bus.
    if (env_address && std::strncmp(env_address, "disabled:", 9) == 0)
        return {};
    if (env_address && *env_address)
        return env_address;
    if (!runtime_dir || !*runtime_dir)
        return {};
    const std::string socket = std::string(runtime_dir) + "/bus";
    struct stat st {};
    if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    return "unix:path=" + socket;
}

} // namespace pm::a11y
