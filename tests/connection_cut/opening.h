// Where a display connection's opening ends, read from the bytes that pass each way: the
// point from which the client holds an open display, so that a cut before it leaves a display
// that could not be opened and a cut after it one that was lost.
// - X11: the client's set-up request (12 bytes and its padded authorisation name and data),
//   then the server's whole set-up reply (8 + 4 * the length in its header bytes), if the
//   server accepts.
// - Wayland: the client's first wl_display.sync, then the compositor's wl_callback.done for
//   it: the first roundtrip, in which the compositor lists its globals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace connection_cut {

enum class Protocol { x11, wayland };

class Opening {
  public:
    explicit Opening(Protocol protocol) : m_protocol(protocol) {}

    // The bytes that passed from the client (up) or to it (down), in order.
    void passed_up(std::string_view bytes);
    void passed_down(std::string_view bytes);

    // How many of the client's bytes the opening's request takes, once they have passed.
    std::optional<std::uint64_t> request_end() const { return m_request_end; }
    // How many of the server's bytes make the answer that opens the display, once they have
    // passed; never, if the server refuses the client.
    std::optional<std::uint64_t> answer_end() const { return m_answer_end; }

  private:
    void read_x11();
    void read_wayland();

    Protocol m_protocol;
    std::string m_up, m_down; // the first bytes of each way, until the opening is found
    std::optional<std::uint64_t> m_request_end, m_answer_end;
    bool m_big_endian = false;
    std::uint32_t m_callback = 0; // the object of the first sync's answer
};

} // namespace connection_cut
