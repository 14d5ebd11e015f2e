/*
 * Keeps the tree as one flat vector whose nodes refer to each other by id. Adding a node also
 * enters it in its parent's child list, so siblings stand in the order they were added. Lookups
 * walk the vector from the front, and the pointers they return last only until the next add, which
 * may move the nodes.
 */
#include "a11y/tree.h"

#include <cassert>
#include <utility>

namespace pm::a11y {

const char* role_name(Role role) {
    switch (role) {
    case Role::application:
        return "application";
    case Role::frame:
        return "frame";
    case Role::panel:
        return "panel";
    case Role::menu_bar:
        return "menu bar";
    case Role::menu:
        return "menu";
    case Role::menu_item:
        return "menu item";
    case Role::radio_menu_item:
        return "radio menu item";
    case Role::separator:
        return "separator";
    case Role::dialog:
        return "dialog";
    case Role::alert:
        return "alert";
    case Role::label:
        return "label";
    case Role::entry:
        return "entry";
    case Role::push_button:
        return "push button";
    }
    // Reached only by a value outside the enum, as each role returns above.
    return "unknown";
}

bool has_action(Role role) {
    switch (role) {
    case Role::menu:
    case Role::menu_item:
    case Role::radio_menu_item:
    case Role::push_button:
        return true;
    default:
        return false;
    }
}

void Tree::add(Node node) {
    assert(node.id != no_node && "an accessible node needs an id");
    assert(!find(node.id) && "accessible node ids are unique in a tree");
    // Both sides must agree: a first node with a parent fails, and so does a second one without.
    assert((node.parent == no_node) == m_nodes.empty() && "only the first node is the root");
    if (node.parent != no_node) {
        Node* parent = find(node.parent);
        assert(parent && "a node's parent is added before it");
        // Done before the push_back below, which may reallocate m_nodes and leave `parent`
        // dangling.
        parent->children.push_back(node.id);
    }
    m_nodes.push_back(std::move(node));
}

const Node* Tree::find(NodeId id) const {
    for (const Node& n : m_nodes)
        if (n.id == id)
            return &n;
    return nullptr;
}

Node* Tree::find(NodeId id) {
    return const_cast<Node*>(std::as_const(*this).find(id));
}

const Node* Tree::focused() const {
    for (const Node& n : m_nodes)
        if (n.has(state::focused))
            return &n;
    return nullptr;
}

} // namespace pm::a11y
