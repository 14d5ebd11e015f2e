/*
 * Turns each log line into a Request, or into nothing if it is not one, and follows the requests
 * to know which surfaces are windows and which have a buffer. A commit is answered with its stamp
 * when its surface is in both sets. The sets carry over from call to call, so the lines must be
 * given in the order they were written.
 */
#include "wayland_debug_log.h"

#include <charconv>

namespace bench {

namespace {

// The views point into the line that was parsed and are good only as long as it is.
struct Request {
    std::uint32_t stamp_us = 0;
    std::string_view interface;
    std::uint32_t id = 0;
    std::string_view message;
    std::string_view arguments;
};

// Takes the decimal digits at the front of the text. On failure, which includes a number beyond 32
// bits, the text is left as it was.
bool read_number(std::string_view& text, std::uint32_t& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(end - text.data());
    return true;
}

bool skip(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// "interface@id", as objects are written.
bool read_object(std::string_view& text, std::string_view& interface, std::uint32_t& id) {
    const auto at = text.find('@');
    if (at == std::string_view::npos || at == 0)
        return false;
    interface = text.substr(0, at);
    text.remove_prefix(at + 1);
    return read_number(text, id);
}

// A request line; events (no arrow) and anything else the program writes are not.
std::optional<Request> parse_request(std::string_view line) {
    Request request;
    std::uint32_t ms = 0;
    if (!skip(line, "["))
        return std::nullopt;
    // Short stamps are padded on the left, as in "[   1000.000]".
    while (skip(line, " ")) {
    }
    // Exactly three digits and the bracket must follow the point; the size is tested before
    // line[3] is read. "[4294967.29]" fails, having a space in that place.
    if (!read_number(line, ms) || !skip(line, ".") || line.size() < 4 || line[3] != ']')
        return std::nullopt;
    std::uint32_t fraction = 0;
    for (const char digit : line.substr(0, 3)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        fraction = fraction * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    line.remove_prefix(4);
    // For "[1000.021]" this is 1000 * 1000 + 21 = 1000021.
    request.stamp_us = ms * 1000u + fraction;
    while (skip(line, " ")) {
    }
    if (!skip(line, "-> "))
        return std::nullopt;
    if (!read_object(line, request.interface, request.id) || !skip(line, "."))
        return std::nullopt;
    const auto open = line.find('(');
    // The last parenthesis, so that one inside an argument does not cut the arguments short.
    const auto close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    request.message = line.substr(0, open);
    request.arguments = line.substr(open + 1, close - open - 1);
    return request;
}

} // namespace

std::optional<std::uint32_t> FirstCommitFinder::read(std::string_view line) {
    const std::optional<Request> request = parse_request(line);
    if (!request)
        return std::nullopt;
    std::string_view arguments = request->arguments;
    if (request->interface == "xdg_wm_base" && request->message == "get_xdg_surface") {
        // "new id xdg_surface@9, wl_surface@8"
        const auto comma = arguments.find(", ");
        // Without a comma the view is empty, and read_object then refuses it.
        std::string_view surface =
            comma == std::string_view::npos ? std::string_view() : arguments.substr(comma + 2);
        std::string_view interface;
        std::uint32_t id = 0;
        if (read_object(surface, interface, id) && interface == "wl_surface")
            m_windows.insert(id);
    } else if (request->interface == "wl_surface") {
        if (request->message == "attach") {
            // "wl_buffer@7, 0, 0", or "nil, 0, 0" to take the picture away.
            if (skip(arguments, "nil"))
                m_with_buffer.erase(request->id);
            else
                m_with_buffer.insert(request->id);
        } else if (request->message == "destroy") {
            // Surface numbers are used again after a destroy; a new surface must not inherit the
            // old one's place in either set.
            m_windows.erase(request->id);
            m_with_buffer.erase(request->id);
        } else if (request->message == "commit" && m_windows.count(request->id) != 0 &&
                   m_with_buffer.count(request->id) != 0) {
            // Nothing is cleared here, so later commits of the same window are answered too; the
            // caller takes the first.
            return request->stamp_us;
        }
    }
    return std::nullopt;
}

} // namespace bench
