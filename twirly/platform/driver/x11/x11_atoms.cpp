/*
 * Asks the X server for the numbers behind a table of names and stores each in the member its row
 * points at. All requests go out before the first reply is awaited, so the wait is about one round
 * trip instead of one for each name. A new atom needs both a member and a row here.
 */
#include "driver/x11/x11_atoms.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace pm::driver::x11 {

bool Atoms::intern(xcb_connection_t* connection, int screen_number) {
    // The table keeps a pointer into this string, so it must live until the last request is made.
    // Screen 0 gives "_XSETTINGS_S0".
    const std::string xsettings = "_XSETTINGS_S" + std::to_string(screen_number);
    const std::pair<const char*, xcb_atom_t*> names[] = {
        {"UTF8_STRING", &utf8_string},
        {"WM_PROTOCOLS", &wm_protocols},
        {"WM_DELETE_WINDOW", &wm_delete_window},
        {"_NET_WM_PING", &net_wm_ping},
        {"_NET_WM_NAME", &net_wm_name},
        {"_NET_WM_PID", &net_wm_pid},
        {"_NET_WM_ICON", &net_wm_icon},
        {"_NET_WM_WINDOW_TYPE", &net_wm_window_type},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &net_wm_window_type_normal},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &net_wm_window_type_dialog},
        {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", &net_wm_window_type_dropdown_menu},
        {"_NET_WM_STATE", &net_wm_state},
        {"_NET_WM_STATE_MODAL", &net_wm_state_modal},
        {"_NET_ACTIVE_WINDOW", &net_active_window},
        {"_NET_SUPPORTED", &net_supported},
        {"AT_SPI_BUS", &at_spi_bus},
        {"_NET_WM_MOVERESIZE", &net_wm_moveresize},
        {"_MOTIF_WM_HINTS", &motif_wm_hints},
        {xsettings.c_str(), &xsettings_selection},
        {"_XSETTINGS_SETTINGS", &xsettings_settings},
        {"MANAGER", &manager},
        {"CLIPBOARD", &clipboard},
        {"TARGETS", &targets},
        {"INCR", &incr},
        {"_SELECTION_TEXT", &selection_property},
    };
    constexpr std::size_t count = std::size(names);
    xcb_intern_atom_cookie_t cookies[count];
    // The 0 lets the server create a name it does not know yet.
    for (std::size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(std::strlen(names[i].first)), names[i].first);
    bool all = true;
    for (std::size_t i = 0; i < count; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        // A missing reply leaves the member as it was, and the loop still collects the others.
        if (reply)
            *names[i].second = reply->atom;
        else
            all = false;
        std::free(reply);
    }
    return all;
}

} // namespace pm::driver::x11
