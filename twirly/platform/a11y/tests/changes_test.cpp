// The events between two trees: what appears, goes and changes, in the order a screen reader
// needs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "a11y/changes.h"

using namespace pm::a11y;

namespace {

// A frame (10) with a menu (20) of two radio items (21, 22) and a field (30); a dialog (40)
// with a button (41), when asked for.
struct Shape {
    // The frame starts active, item 21 checked and the field focused, so a test names only what
    // differs from this.
    unsigned frame = state::visible | state::active;
    unsigned item21 = state::checked;
    unsigned item22 = 0;
    std::string text = "50";
    int caret = 2;
    std::string item22_name = "Blue";
    bool dialog = false;
    unsigned field = state::focused;
    unsigned button = 0;
};

// The child list stays empty here: Tree::add fills it when a later node names this one as its
// parent.
Node node(NodeId id, NodeId parent, Role role, unsigned states = 0) {
    Node n;
    n.id = id;
    n.parent = parent;
    n.role = role;
    n.states = states;
    return n;
}

// Nodes go in parents first, as Tree::add asserts. The dialog hangs from the application (1), not
// from the frame, which makes it a top-level window of its own.
Tree tree_of(const Shape& s) {
    Tree t;
    t.add(node(1, no_node, Role::application));
    t.add(node(10, 1, Role::frame, s.frame));
    t.add(node(20, 10, Role::menu));
    t.add(node(21, 20, Role::radio_menu_item, s.item21));
    Node item22 = node(22, 20, Role::radio_menu_item, s.item22);
    item22.name = s.item22_name;
    // The name is set before this call because add takes the node by value; a later change to
    // item22 would not reach the tree.
    t.add(item22);
    Node field = node(30, 10, Role::entry, s.field);
    field.text = s.text;
    field.caret = s.caret;
    t.add(field);
    if (s.dialog) {
        t.add(node(40, 1, Role::dialog, state::active));
        t.add(node(41, 40, Role::push_button, s.button));
    }
    return t;
}

// A shape changed by `change`.
template <typename Change> Shape shape(Change change) {
    Shape s;
    change(s);
    return s;
}

std::vector<std::string> lines(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const Event& e : events)
        out.push_back(describe(e));
    return out;
}

using Lines = std::vector<std::string>;

TEST(Changes, TheFirstTreeAnnouncesEachTopLevelWindowAndTheFocusLast) {
    // Only the frame is announced as added: its menu, items and field come with it, so the checked
    // item 21 gives no line, while the focus on 30 still does.
    EXPECT_EQ(lines(changes(Tree{}, tree_of(Shape{}))),
              (Lines{"children-added 1 10", "window-created 10", "activated 10", "focus 30"}));
}

TEST(Changes, EqualTreesGiveNothing) {
    EXPECT_TRUE(changes(tree_of(Shape{}), tree_of(Shape{})).empty());
}

TEST(Changes, EachChangeOfANodePresentInBothHasItsEvent) {
    struct Case {
        const char* what;
        Shape after;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"the choice moves",
         shape([](Shape& s) {
             s.item21 = 0;
             s.item22 = state::checked;
         }),
         {"checked 21 off", "checked 22 on"}},

        {"a name", shape([](Shape& s) { s.item22_name = "Dark Blue"; }), {"name 22"}},
        {"typing",
         shape([](Shape& s) {
             s.text = "507";
             s.caret = 3;
         }),
         {"text 30", "caret 30"}},
        {"the caret alone", shape([](Shape& s) { s.caret = 0; }), {"caret 30"}},
        {"enabled", shape([](Shape& s) { s.item22 = state::enabled; }), {"state 22 4 on"}},
        {"the focus moves",
         shape([](Shape& s) {
             // The field losing the focus has no line of its own; only the node that gains it is
             // reported.
             s.field = 0;
             s.button = state::focused;
         }),
         {"focus 41"}},
    };
    for (const Case& c : cases) {
        Shape before;
        // Button 41 exists only inside the dialog, so a case that sets its state needs the dialog
        // in both trees. Were it in the second alone, window and child events would join the
        // expected focus line.
        before.dialog = c.after.dialog || c.after.button != 0;
        Shape after = c.after;
        after.dialog = before.dialog;
        EXPECT_EQ(lines(changes(tree_of(before), tree_of(after))), c.expected) << c.what;
    }
}

TEST(Changes, AMovingChoiceIsUncheckedBeforeTheNewItemIsCheckedWhateverTheirOrder) {
    const Tree second = tree_of(shape([](Shape& s) {
        s.item21 = 0;
        s.item22 = state::checked;
    }));
    // Here the item to uncheck, 22, stands after 21 in the tree, so plain tree order would give
    // the two lines the wrong way round. In the case above both orders agree.
    EXPECT_EQ(lines(changes(second, tree_of(Shape{}))), (Lines{"checked 22 off", "checked 21 on"}));
}

TEST(Changes, AWindowThatOpensAndClosesIsAnnouncedOnceWithActivationInOrder) {
    const Tree without = tree_of(Shape{});
    const Tree with = tree_of(shape([](Shape& s) {
        // The frame gives up active as the dialog, which is built active, appears; hence the
        // deactivated and activated pair.
        s.frame = state::visible;
        s.dialog = true;
        s.field = 0;
        s.button = state::focused;
    }));
    EXPECT_EQ(lines(changes(without, with)), (Lines{"children-added 1 40", "window-created 40",
                                                    "deactivated 10", "activated 40", "focus 41"}));
    // Going back, the dialog's end comes first, yet 40 is still reported as deactivated although
    // the new tree no longer has it.
    EXPECT_EQ(lines(changes(with, without)), (Lines{"window-destroyed 40", "children-removed 1 40",
                                                    "deactivated 40", "activated 10", "focus 30"}));
}

} // namespace
