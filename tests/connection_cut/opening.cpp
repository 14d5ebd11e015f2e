#include "opening.h"

#include <cstring>

namespace connection_cut {

namespace {

// Far more than any opening takes; what follows it is not kept.
constexpr std::size_t kept_bytes = 1 << 20;

std::uint16_t u16(std::string_view bytes, std::size_t at, bool big_endian) {
    const auto b0 = static_cast<std::uint8_t>(bytes[at]);
    const auto b1 = static_cast<std::uint8_t>(bytes[at + 1]);
    return static_cast<std::uint16_t>(big_endian ? b0 << 8 | b1 : b1 << 8 | b0);
}

// Wayland's words are in the host's order.
std::uint32_t host_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

std::uint64_t padded(std::uint64_t length) {
    return (length + 3) & ~std::uint64_t{3};
}

void keep(std::string& kept, std::string_view bytes) {
    if (kept.size() < kept_bytes)
        kept.append(bytes.substr(0, kept_bytes - kept.size()));
}

// Each message in `bytes` from its start, as (offset, object, opcode, size), until `found`
// returns true or the bytes end; a size too small to be a message ends the reading.
template <typename Found> void each_message(std::string_view bytes, Found found) {
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const std::uint32_t object = host_u32(bytes, at);
        const std::uint32_t word = host_u32(bytes, at + 4);
        const std::uint32_t size = word >> 16;
        if (size < 8 || at + size > bytes.size())
            return;
        if (found(bytes.substr(at, size), object, word & 0xFFFF))
            return;
        at += size;
    }
}

} // namespace

void Opening::passed_up(std::string_view bytes) {
    if (m_answer_end)
        return;
    keep(m_up, bytes);
    m_protocol == Protocol::x11 ? read_x11() : read_wayland();
}

void Opening::passed_down(std::string_view bytes) {
    if (m_answer_end)
        return;
    keep(m_down, bytes);
    m_protocol == Protocol::x11 ? read_x11() : read_wayland();
}

void Opening::read_x11() {
    if (!m_request_end && m_up.size() >= 12) {
        m_big_endian = m_up[0] == 'B';
        m_request_end =
            12 + padded(u16(m_up, 6, m_big_endian)) + padded(u16(m_up, 8, m_big_endian));
    }
    // Status 1 accepts the client; 0 refuses it and 2 asks for more authentication.
    if (m_request_end && m_down.size() >= 8 && m_down[0] == 1)
        m_answer_end = 8 + 4 * std::uint64_t{u16(m_down, 6, m_big_endian)};
}

void Opening::read_wayland() {
    constexpr std::uint32_t display_object = 1, sync_request = 0, done_event = 0;
    if (!m_request_end) {
        std::size_t end = 0;
        each_message(
            m_up, [&](std::string_view message, std::uint32_t object, std::uint32_t opcode) {
                end += message.size();
                if (object != display_object || opcode != sync_request || message.size() < 12)
                    return false;
                m_callback = host_u32(message, 8);
                m_request_end = end;
                return true;
            });
    }
    if (!m_request_end)
        return;
    std::size_t end = 0;
    each_message(m_down, [&](std::string_view message, std::uint32_t object, std::uint32_t opcode) {
        end += message.size();
        if (object != m_callback || opcode != done_event)
            return false;
        m_answer_end = end;
        return true;
    });
}

} // namespace connection_cut
