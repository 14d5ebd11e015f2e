// The log of requests that libwayland writes to standard error with WAYLAND_DEBUG=client, one
// line a message: "[1234567.890]  -> wl_surface@8.commit()", the stamp being the wall clock in
// microseconds, taken modulo 2^32, and written as milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

namespace bench {

// Finds the first commit of a window's surface (one given an xdg_surface) that a buffer is
// attached to: the first picture the compositor can show. Commits of other surfaces, such as
// a cursor's, and of a window's surface before its first buffer do not count.
class FirstCommitFinder {
  public:
    // The stamp of the line, in microseconds modulo 2^32, when it is that commit.
    std::optional<std::uint32_t> read(std::string_view line);

  private:
    std::set<std::uint32_t> m_windows;
    std::set<std::uint32_t> m_with_buffer;
};

} // namespace bench
