/*
 * Compares two snapshots of the accessible tree and lists what a screen reader should hear,
 * matching nodes by id. The order is part of the result: removals, additions, each surviving
 * node's own changes, then checks and activations, with focus last. Neither tree is modified, and
 * a second function turns an event into a line of text.
 */
#include "a11y/changes.h"

namespace pm::a11y {

namespace {

bool is_window(Role role) {
    return role == Role::frame || role == Role::dialog || role == Role::alert;
}

// Only a direct child of the root counts: a dialog nested inside a frame gets children events but
// no window events.
bool is_top_level(const Tree& tree, const Node& node) {
    const Node* root = tree.root();
    return root && node.parent == root->id && is_window(node.role);
}

NodeId root_of(const Tree& tree) {
    return tree.root() ? tree.root()->id : no_node;
}

// States that have events of their own.
constexpr unsigned own_events = state::focused | state::checked | state::active;

} // namespace

const char* event_name(EventKind kind) {
    switch (kind) {
    case EventKind::window_created:
        return "window-created";
    case EventKind::window_destroyed:
        return "window-destroyed";
    case EventKind::activated:
        return "activated";
    case EventKind::deactivated:
        return "deactivated";
    case EventKind::children_added:
        return "children-added";
    case EventKind::children_removed:
        return "children-removed";
    case EventKind::focus:
        return "focus";
    case EventKind::checked:
        return "checked";
    case EventKind::state:
        return "state";
    case EventKind::name:
        return "name";
    case EventKind::text:
        return "text";
    case EventKind::caret:
        return "caret";
    }
    return "unknown";
}

// If panel 4 goes along with its children 5 and 6, only the removal of 4 from its parent is
// reported, since 5 and 6 find their parent gone as well. Additions follow the same rule against
// the earlier tree.
std::vector<Event> changes(const Tree& before, const Tree& after) {
    std::vector<Event> events;
    for (const Node& old : before.nodes()) {
        if (after.find(old.id))
            continue;
        // A node whose parent went too goes with it, unannounced; the application's
        // windows are told each on its own.
        if (old.parent != no_node && !after.find(old.parent) && old.parent != root_of(before))
            continue;
        if (is_top_level(before, old))
            events.push_back(Event{EventKind::window_destroyed, old.id});
        if (old.parent != no_node)
            events.push_back(Event{EventKind::children_removed, old.parent, old.id});
    }
    for (const Node& now : after.nodes()) {
        if (before.find(now.id))
            continue;
        if (now.parent != no_node && !before.find(now.parent) && now.parent != root_of(after))
            continue;
        // The parent hears of the child before the window is announced; on removal the order is
        // the reverse, window first.
        if (now.parent != no_node)
            events.push_back(Event{EventKind::children_added, now.parent, now.id});
        if (is_top_level(after, now))
            events.push_back(Event{EventKind::window_created, now.id});
    }
    // Held back until all nodes are visited, because tree order may reach the gaining node first.
    // If the check moves from item 7 to item 5, node 5 is visited first, yet 7 off is still sent
    // before 5 on.
    std::vector<Event> deactivations, activations, unchecks, checks;
    // A vanished active window is absent from the loop over the new tree, so its deactivation is
    // gathered here.
    for (const Node& old : before.nodes())
        if (old.has(state::active) && !after.find(old.id))
            deactivations.push_back(Event{EventKind::deactivated, old.id});
    for (const Node& now : after.nodes()) {
        const Node* old = before.find(now.id);
        // A new node counts as having had no states, so a window that appears already active still
        // gets its activation below.
        const unsigned was = old ? old->states : 0;
        if (old && old->name != now.name)
            events.push_back(Event{EventKind::name, now.id});
        if (old && old->text != now.text)
            events.push_back(Event{EventKind::text, now.id});
        if (old && old->caret != now.caret)
            events.push_back(Event{EventKind::caret, now.id});
        // A new node tells its states by being there.
        if (old) {
            // Walks each bit up to the highest set in either value. With 5 before and 6 now, bit 1
            // goes off, bit 2 comes on and bit 4 is unchanged, giving two events unless a bit is
            // in own_events. The test against zero ends the loop when the shift pushes the top bit
            // out.
            for (unsigned bit = 1; bit != 0 && bit <= (was | now.states); bit <<= 1) {
                if (!(bit & ~own_events) || ((was ^ now.states) & bit) == 0)
                    continue;
                events.push_back(
                    Event{EventKind::state, now.id, no_node, bit, (now.states & bit) != 0});
            }
        }
        if (old && ((was ^ now.states) & state::checked))
            (now.has(state::checked) ? checks : unchecks)
                .push_back(Event{EventKind::checked, now.id, no_node, state::checked,
                                 now.has(state::checked)});
        if ((was ^ now.states) & state::active)
            (now.has(state::active) ? activations : deactivations)
                .push_back(
                    Event{now.has(state::active) ? EventKind::activated : EventKind::deactivated,
                          now.id});
    }
    // A choice that moves is never heard as two checked items; the window left is announced
    // before the window entered.
    for (const std::vector<Event>* later : {&unchecks, &checks, &deactivations, &activations})
        for (const Event& e : *later)
            events.push_back(e);
    const Node* focus_before = before.focused();
    const Node* focus_after = after.focused();
    // Compared by id, since the two nodes live in different trees. Focus that disappears without a
    // successor produces no event.
    if (focus_after && (!focus_before || focus_before->id != focus_after->id))
        events.push_back(Event{EventKind::focus, focus_after->id});
    return events;
}

// Node 7 gaining state bit 4 reads "state 7 4 on", and child 9 leaving node 3 reads
// "children-removed 3 9". A checked event shows only on or off, without its bit.
std::string describe(const Event& event) {
    std::string line = event_name(event.kind);
    line += ' ';
    line += std::to_string(event.node);
    if (event.child != no_node)
        line += ' ' + std::to_string(event.child);
    if (event.kind == EventKind::state)
        line += ' ' + std::to_string(event.state);
    if (event.kind == EventKind::state || event.kind == EventKind::checked)
        line += event.on ? " on" : " off";
    return line;
}

} // namespace pm::a11y
