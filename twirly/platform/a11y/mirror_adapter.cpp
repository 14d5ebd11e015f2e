#include "a11y/mirror_adapter.h"

#include <algorithm>

namespace pm::a11y {

namespace {

NodeId next_sibling(const Tree& tree, const Node& node) {
    const Node* parent = tree.find(node.parent);
    if (!parent)
        return no_node;
    const auto at = std::find(parent->children.begin(), parent->children.end(), node.id);
    return at == parent->children.end() || at + 1 == parent->children.end() ? no_node : at[1];
}

} // namespace

void MirrorAdapter::put_subtree(const Tree& tree, const Node& node) {
    put(node, next_sibling(tree, node));
    for (NodeId child : node.children)
        if (const Node* n = tree.find(child))
            put_subtree(tree, *n);
}

// A node that was there before and is still there is put again, once, for whatever changed
// in it; a new node comes with its subtree (whose nodes have no events of their own).
void MirrorAdapter::update(const Tree& tree, const std::vector<Event>& events) {
    const Node* root = tree.root();
    if (!root)
        return;
    if (!m_rooted) {
        put(*root, no_node);
        m_rooted = true;
    }
    std::vector<NodeId> changed;
    NodeId focused = no_node;
    for (const Event& e : events) {
        const Node* n = tree.find(e.kind == EventKind::children_added ? e.child : e.node);
        switch (e.kind) {
        case EventKind::children_removed:
            drop(e.child);
            break;
        case EventKind::children_added:
            if (n)
                put_subtree(tree, *n);
            break;
        case EventKind::focus:
            focused = e.node;
            break;
        case EventKind::checked:
        case EventKind::state:
        case EventKind::name:
        case EventKind::text:
        case EventKind::caret:
            if (n && std::find(changed.begin(), changed.end(), n->id) == changed.end()) {
                changed.push_back(n->id);
                put(*n, next_sibling(tree, *n));
            }
            break;
        default:
            break;
        }
    }
    if (focused != no_node)
        focus(focused);
}

} // namespace pm::a11y
