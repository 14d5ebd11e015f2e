// What a mirror of its own elements is told of each loop turn: the root and each new subtree
// parents first, in their places, each changed node once, what went, and the focus last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "a11y/changes.h"
#include "a11y/mirror_adapter.h"

using namespace pm::a11y;

namespace {

using Lines = std::vector<std::string>;

class RecordingMirror : public MirrorAdapter {
  public:
    Lines told;
    // Hands the adapter the changes from the tree it had to `tree`, as the window manager does.
    void turn(const Tree& tree) {
        update(tree, changes(m_last, tree));
        m_last = tree;
    }

  private:
    void put(const Node& node, NodeId next) override {
        told.push_back("put " + std::to_string(node.id) + " before " + std::to_string(next) +
                       (node.name.empty() ? "" : " " + node.name));
    }
    void drop(NodeId id) override { told.push_back("drop " + std::to_string(id)); }
    void focus(NodeId id) override { told.push_back("focus " + std::to_string(id)); }

    Tree m_last;
};

// A frame (10) with a menu (20) of two radio items (21, 22) and a client (30); a dialog (40)
// with a label (41) and a button (42) when asked for.
struct Shape {
    bool dialog = false;
    NodeId checked = 21;
    NodeId focused = 30;
    std::string item22_name = "Blue";
    unsigned item22_more = 0;
};

Tree tree_of(const Shape& s) {
    Tree t;
    auto add = [&](NodeId id, NodeId parent, Role role, const char* name = "") {
        Node n;
        n.id = id;
        n.parent = parent;
        n.role = role;
        n.name = name;
        n.states = state::visible | (id == s.checked ? state::checked : 0) |
                   (id == s.focused ? state::focused : 0) | (id == 22 ? s.item22_more : 0);
        if (id == 22)
            n.name = s.item22_name;
        t.add(n);
    };
    add(1, no_node, Role::application, "Twirly");
    add(10, 1, Role::frame, "Twirly");
    add(20, 10, Role::menu, "Colour");
    add(21, 20, Role::radio_menu_item, "Red");
    add(22, 20, Role::radio_menu_item);
    add(30, 10, Role::panel);
    if (s.dialog) {
        add(40, 1, Role::dialog, "Options");
        add(41, 40, Role::label, "Number:");
        add(42, 40, Role::push_button, "OK");
    }
    return t;
}

TEST(MirrorAdapter, TheFirstTurnMakesEveryElementParentsFirstInOrderAndTheFocusLast) {
    RecordingMirror mirror;
    mirror.turn(tree_of(Shape{}));
    EXPECT_EQ(mirror.told, (Lines{"put 1 before 0 Twirly", "put 10 before 0 Twirly",
                                  "put 20 before 30 Colour", "put 21 before 22 Red",
                                  "put 22 before 0 Blue", "put 30 before 0", "focus 30"}));
}

TEST(MirrorAdapter, EachLaterTurnTellsOnlyWhatChangedEachNodeOnce) {
    struct Case {
        const char* what;
        Shape before, after;
        Lines told;
    };
    const std::vector<Case> cases = {
        {"nothing", Shape{}, Shape{}, {}},
        {"the choice moves",
         Shape{},
         Shape{.checked = 22},
         {"put 21 before 22 Red", "put 22 before 0 Blue"}},
        {"a name and a state of one node",
         Shape{},
         Shape{.item22_name = "Dark Blue", .item22_more = state::enabled},
         {"put 22 before 0 Dark Blue"}},
        {"a dialog opens and takes the focus",
         Shape{},
         Shape{.dialog = true, .focused = 42},
         {"put 40 before 0 Options", "put 41 before 42 Number:", "put 42 before 0 OK", "focus 42"}},
        {"the dialog goes and the focus comes back",
         Shape{.dialog = true, .focused = 42},
         Shape{},
         {"drop 40", "focus 30"}},
    };
    for (const Case& c : cases) {
        RecordingMirror mirror;
        mirror.turn(tree_of(c.before));
        mirror.told.clear();
        mirror.turn(tree_of(c.after));
        EXPECT_EQ(mirror.told, c.told) << c.what;
    }
}

} // namespace
