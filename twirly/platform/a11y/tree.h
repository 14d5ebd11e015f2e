// The accessibility tree: what a screen reader learns of the program's windows and menus,
// kept apart from any window system or accessibility protocol so that every adapter reads
// the same nodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pm::a11y {

using NodeId = std::uint64_t;
inline constexpr NodeId no_node = 0;

enum class Role {
    application,
    frame,
    panel, // a window with no role of its own: the client, the frame's own controls
    menu_bar,
    menu, // a menu bar title with a pull-down
    menu_item,
    radio_menu_item, // an item of a pull-down whose items are chosen one at a time
    separator,
    dialog,
    alert, // a message box
    label,
    entry,
    push_button,
};
const char* role_name(Role role);
// Whether nodes of the role have an action (a press, a click).
bool has_action(Role role);

namespace state {
inline constexpr unsigned focused = 1u << 0;
inline constexpr unsigned checked = 1u << 1;
inline constexpr unsigned enabled = 1u << 2;
inline constexpr unsigned visible = 1u << 3;
inline constexpr unsigned active = 1u << 4;
inline constexpr unsigned modal = 1u << 5;
inline constexpr unsigned expanded = 1u << 6;  // a menu whose pull-down is open
inline constexpr unsigned focusable = 1u << 7; // entry fields, buttons, menu items
inline constexpr unsigned editable = 1u << 8;
inline constexpr unsigned is_default = 1u << 9; // the push button Enter presses
} // namespace state

// Screen rectangle in device pixels, origin at the screen's top-left corner.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct Node {
    NodeId id = no_node;
    NodeId parent = no_node;
    Role role = Role::panel;
    std::string name;        // UTF-8
    std::string key_binding; // "Alt+B" for a menu bar title, "B" in a pull-down
    unsigned states = 0;
    ScreenRect rect;
    std::string text; // an entry field's text, UTF-8
    int caret = -1;   // in characters; -1 for nodes without text
    NodeId labelled_by = no_node;
    std::vector<NodeId> children;

    bool has(unsigned s) const { return (states & s) == s; }
};

// Nodes in the order they were added, parents before their children; the first is the
// application, the root. A program's tree has some dozens of nodes: they are found by a look
// along them, which is as quick at that size as a hash table and leaves the browser build
// without one's code.
class Tree {
  public:
    // Adds a node under `node.parent` (none for the root).
    void add(Node node);
    const Node* find(NodeId id) const;
    Node* find(NodeId id);
    const std::vector<Node>& nodes() const { return m_nodes; }
    const Node* root() const { return m_nodes.empty() ? nullptr : &m_nodes.front(); }
    // The node with the focused state, or null.
    const Node* focused() const;
    bool empty() const { return m_nodes.empty(); }

  private:
    std::vector<Node> m_nodes;
};

} // namespace pm::a11y
