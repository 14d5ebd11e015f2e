// An adapter that keeps a copy of the tree built of elements of its own (the browser page's
// DOM mirror) and brings it up to date piece by piece: each loop turn's events become the few
// elements to make, change or drop, and the focus to move.
#pragma once

#include "a11y/adapter.h"

namespace pm::a11y {

class MirrorAdapter : public Adapter {
  public:
    // Someone may read the elements whenever they like: there is no telling.
    bool listening() const override { return true; }
    void update(const Tree& tree, const std::vector<Event>& events) override;

  protected:
    // Makes the element of `node`, or brings the one there is up to date with it; a new one
    // goes under its parent's, before the element of `next` (none: after the others). The
    // root comes first, and every node after its parent.
    virtual void put(const Node& node, NodeId next) = 0;
    // Drops the element of `id`, and with it those of its descendants.
    virtual void drop(NodeId id) = 0;
    // The element of `id` takes the focus.
    virtual void focus(NodeId id) = 0;

  private:
    void put_subtree(const Tree& tree, const Node& node);

    bool m_rooted = false; // the root has its element
};

} // namespace pm::a11y
