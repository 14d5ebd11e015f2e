/*
 * Cuts pictures into pieces that each fit one request, and keeps the life of a shared memory
 * segment that this process and the X server both map. A segment is created, mapped here, attached
 * by the server and only then marked for removal, so the system frees it even if the program dies.
 * A failed step undoes those before it and leaves the object empty.
 */
#include "driver/x11/x11_pictures.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>

namespace pm::driver::x11 {

namespace {

// A PutImage request's fixed part, before its pixels.
constexpr std::size_t put_image_header = 24;

} // namespace

std::vector<Rect> put_image_strips(const Rect& part, std::size_t max_request_bytes) {
    std::vector<Rect> strips;
    if (part.empty() || max_request_bytes < put_image_header + 4)
        return strips;
    // With a limit of 1024 bytes this is (1024 - 24) / 4 = 250 pixels: a part 100 wide goes in
    // strips of 2 rows, one 600 wide as 250, 250 and 100 for each row. The check above keeps it at
    // 1 or more, so both loops advance.
    const std::size_t pixels_per_request = (max_request_bytes - put_image_header) / 4;
    const auto width = static_cast<std::size_t>(part.width);
    if (width <= pixels_per_request) {
        const int rows = static_cast<int>(std::min<std::size_t>(
            pixels_per_request / width, static_cast<std::size_t>(part.height)));
        for (int y = 0; y < part.height; y += rows)
            strips.push_back({part.x, part.y + y, part.width, std::min(rows, part.height - y)});
        return strips;
    }
    const int columns = static_cast<int>(pixels_per_request);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; x += columns)
            strips.push_back({part.x + x, part.y + y, std::min(columns, part.width - x), 1});
    return strips;
}

bool SharedPixels::make(xcb_connection_t* connection, std::size_t bytes) {
    release();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    // The checked request waits for the server's verdict, so the segment is not marked for removal
    // before the server has had its chance to attach it.
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0));
    // Once the server holds it, the segment goes when the last of the two lets it go.
    shmctl(id, IPC_RMID, nullptr);
    if (error || xcb_connection_has_error(connection)) {
        std::free(error);
        shmdt(address);
        return false;
    }
    m_connection = connection;
    m_segment = segment;
    m_address = address;
    m_size = bytes;
    return true;
}

void SharedPixels::release(bool server_gone) {
    if (!m_address)
        return;
    if (!server_gone && !xcb_connection_has_error(m_connection))
        xcb_shm_detach(m_connection, m_segment);
    shmdt(m_address);
    m_address = nullptr;
    m_size = 0;
}

} // namespace pm::driver::x11
