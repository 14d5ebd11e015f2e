// Where the session bus is: the environment's address, else the runtime folder's socket.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "a11y/session_bus.h"

namespace {

TEST(SessionBusAddress, TheEnvironmentFirstThenTheRuntimeFoldersSocketOnly) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bus-address-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "with-socket");
    std::filesystem::create_directories(dir / "with-file");
    // An ordinary file named bus: it exists, so only the check of its type can turn it down.
    std::FILE* f = std::fopen((dir / "with-file" / "bus").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = (dir / "with-socket" / "bus").string();
    // Strictly less leaves room for the closing zero, which copy does not write but the zeroed
    // addr already holds.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    path.copy(addr.sun_path, path.size());
    // Binding creates the socket's file, which is enough: the lookup only stats it and never
    // connects.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const std::string with_socket = (dir / "with-socket").string();
    const std::string with_file = (dir / "with-file").string();
    using pm::a11y::session_bus_address;
    EXPECT_EQ(session_bus_address("unix:path=/x", with_socket.c_str()), "unix:path=/x");
    EXPECT_EQ(session_bus_address("", with_socket.c_str()), "unix:path=" + path);
    EXPECT_EQ(session_bus_address(nullptr, with_socket.c_str()), "unix:path=" + path);
    // The runtime folder has a real socket here, so the empty answer shows that "disabled:" also
    // stops the fallback.
    EXPECT_EQ(session_bus_address("disabled:", with_socket.c_str()), "") << "no bus, said so";
    EXPECT_EQ(session_bus_address(nullptr, with_file.c_str()), "") << "not a socket";
    EXPECT_EQ(session_bus_address(nullptr, (dir / "absent").c_str()), "");
    EXPECT_EQ(session_bus_address(nullptr, nullptr), "");
    close(fd);
    // Closing the descriptor leaves the socket's file in place; it goes with the folder.
    std::filesystem::remove_all(dir);
}

} // namespace
