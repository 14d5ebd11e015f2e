// The atoms the driver speaks in, interned together at start-up in one round of requests.
#pragma once

#include <xcb/xcb.h>

namespace pm::driver::x11 {

struct Atoms {
    xcb_atom_t utf8_string = XCB_NONE;
    xcb_atom_t wm_protocols = XCB_NONE;
    xcb_atom_t wm_delete_window = XCB_NONE;
    xcb_atom_t net_wm_ping = XCB_NONE;
    xcb_atom_t net_wm_name = XCB_NONE;
    xcb_atom_t net_wm_pid = XCB_NONE;
    xcb_atom_t net_wm_icon = XCB_NONE;
    xcb_atom_t net_wm_window_type = XCB_NONE;
    xcb_atom_t net_wm_window_type_normal = XCB_NONE;
    xcb_atom_t net_wm_window_type_dialog = XCB_NONE;
    xcb_atom_t net_wm_window_type_dropdown_menu = XCB_NONE;
    xcb_atom_t net_wm_state = XCB_NONE;
    xcb_atom_t net_wm_state_modal = XCB_NONE;
    xcb_atom_t net_active_window = XCB_NONE;
    xcb_atom_t net_supported = XCB_NONE;
    xcb_atom_t net_wm_moveresize = XCB_NONE;
    xcb_atom_t motif_wm_hints = XCB_NONE;
    xcb_atom_t xsettings_selection = XCB_NONE; // _XSETTINGS_S<screen>
    xcb_atom_t xsettings_settings = XCB_NONE;
    xcb_atom_t manager = XCB_NONE;
    xcb_atom_t at_spi_bus = XCB_NONE; // the accessibility bus's address, on the root window
    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t targets = XCB_NONE;
    xcb_atom_t incr = XCB_NONE;
    xcb_atom_t selection_property = XCB_NONE; // where other programs put what the driver asks

    // Interns every atom; false when the connection broke on the way.
    bool intern(xcb_connection_t* connection, int screen_number);
};

} // namespace pm::driver::x11
