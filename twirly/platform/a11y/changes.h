// What changed between two trees, as the events a screen reader follows.
#pragma once

#include <string>
#include <vector>

#include "a11y/tree.h"

namespace pm::a11y {

enum class EventKind {
    window_created,   // a top-level window (frame, dialog, alert) appeared
    window_destroyed, // and went
    activated,        // a top-level window became the one the user works in
    deactivated,
    children_added,   // `node` is the parent, `child` the new node
    children_removed, // `node` is the parent, `child` the node that went
    focus,            // `node` has the focus now
    checked,          // `node` was checked (`on`) or unchecked
    state,            // another state of `node` changed: `state` to `on`
    name,
    text, // an entry field's text
    caret,
};
const char* event_name(EventKind kind);

struct Event {
    EventKind kind;
    NodeId node = no_node;
    NodeId child = no_node;
    unsigned state = 0;
    bool on = false;
    friend bool operator==(const Event&, const Event&) = default;
};

// The events that lead from `before` to `after`, in an order a screen reader can follow:
// windows that went and removed children first, then new windows and children, then changes
// of nodes present in both (unchecked items before checked ones), activation, and the focus
// last, so that it lands on a node the
// reader knows.
std::vector<Event> changes(const Tree& before, const Tree& after);

// "focus 65537", "checked 42 on": one line per event, for tests and logs.
std::string describe(const Event& event);

} // namespace pm::a11y
