// The accessibility tree of the running program as a screen reader would walk it, and the
// events it would hear while the user works by keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "a11y/adapter.h"
#include "model/twirly_model.h"
#include "pmwin/window_manager.h"
#include "res/resource_ids.h"
#include "session.h"

using namespace twirly_test;
using pm::a11y::Event;
using pm::a11y::EventKind;
using pm::a11y::Node;
using pm::a11y::Role;
using pm::a11y::Tree;
using pm::driver::Key;
namespace st = pm::a11y::state;

namespace {

std::string states_of(const Node& n) {
    static const std::pair<unsigned, const char*> names[] = {
        {st::focused, "focused"}, {st::checked, "checked"},   {st::active, "active"},
        {st::modal, "modal"},     {st::expanded, "expanded"}, {st::is_default, "default"},
    };
    std::string out;
    if (!n.has(st::enabled))
        out += " disabled";
    if (!n.has(st::visible))
        out += " hidden";
    for (const auto& [bit, name] : names)
        if (n.has(bit))
            out += std::string(" ") + name;
    return out;
}

// One line per node under `id`: role, name, key binding, the states worth telling apart,
// an entry's text and caret, and the label of a field.
void outline(const Tree& tree, pm::a11y::NodeId id, int depth, std::vector<std::string>& out,
             int max_depth) {
    const Node* n = tree.find(id);
    if (!n || depth > max_depth)
        return;
    std::string line(depth * 2, ' ');
    line += pm::a11y::role_name(n->role);
    if (!n->name.empty())
        line += " \"" + n->name + "\"";
    if (!n->key_binding.empty())
        line += " [" + n->key_binding + "]";
    line += states_of(*n);
    if (n->caret >= 0)
        line += " text=\"" + n->text + "\" caret=" + std::to_string(n->caret);
    if (const Node* label = tree.find(n->labelled_by))
        line += " labelled by \"" + label->name + "\"";
    out.push_back(line);
    for (pm::a11y::NodeId child : n->children)
        outline(tree, child, depth + 1, out, max_depth);
}

std::vector<std::string> outline(const Tree& tree, int max_depth = 99) {
    std::vector<std::string> out;
    if (tree.root())
        outline(tree, tree.root()->id, 0, out, max_depth);
    return out;
}

// The lines of the subtree of the first node with the role and name.
std::vector<std::string> outline_of(const Tree& tree, Role role, const std::string& name) {
    std::vector<std::string> out;
    for (const Node& n : tree.nodes())
        if (n.role == role && n.name == name) {
            outline(tree, n.id, 0, out, 99);
            break;
        }
    return out;
}

const Node* node_named(const Tree& tree, Role role, const std::string& name,
                       const Node* under = nullptr) {
    for (const Node& n : tree.nodes())
        if (n.role == role && n.name == name && (!under || n.parent == under->id))
            return &n;
    return nullptr;
}

// The names of the checked items of each pull-down, in menu order.
std::vector<std::vector<std::string>> checked_items(const Tree& tree) {
    std::vector<std::vector<std::string>> out;
    for (const Node& menu : tree.nodes()) {
        if (menu.role != Role::menu)
            continue;
        out.emplace_back();
        for (pm::a11y::NodeId id : menu.children)
            if (const Node* item = tree.find(id); item && item->has(st::checked))
                out.back().push_back(item->name);
    }
    return out;
}

// The events as lines naming each node by role and name (as the tree last had them).
std::vector<std::string> told(const pm::a11y::RecordingAdapter& adapter,
                              std::initializer_list<EventKind> kinds) {
    std::vector<std::string> out;
    for (const Event& e : adapter.events()) {
        if (std::find(kinds.begin(), kinds.end(), e.kind) == kinds.end())
            continue;
        const Node* n = adapter.tree().find(e.node);
        std::string line = pm::a11y::event_name(e.kind);
        line += n ? std::string(" ") + pm::a11y::role_name(n->role) + " \"" + n->name + "\""
                  : " (gone)";
        if (e.kind == EventKind::checked)
            line += e.on ? " on" : " off";
        out.push_back(line);
    }
    return out;
}

bool inside(const pm::a11y::ScreenRect& inner, const pm::driver::Rect& outer) {
    return inner.width > 0 && inner.height > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

void open_options_dialog(Session& s) {
    constexpr USHORT cmdsrc_menu = 2;
    WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(IDM_NUMINC), MPFROM2SHORT(cmdsrc_menu, FALSE));
    s.driver().pointer_move(s.frame_surface(), 1, 1);
}

using Lines = std::vector<std::string>;

class AccessibilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_drawing_state();
        pm::win::use_accessibility_adapter(adapter);
    }
    void TearDown() override { pm::win::use_accessibility_adapter(nullptr); }

    std::shared_ptr<pm::a11y::RecordingAdapter> adapter =
        std::make_shared<pm::a11y::RecordingAdapter>();
};

TEST_F(AccessibilityTest, AtStartTheFrameHoldsTheMenuBarTitlesAndTheFocusedClient) {
    Session s;
    Lines top, options;
    bool frame_where_shown = false, bar_in_frame = false;
    int hidden_items = 0;
    s.then([&](Session& s) {
        const Tree& tree = adapter->tree();
        top = outline(tree, 3);
        options = outline_of(tree, Role::menu, "Options");
        const Node* frame = node_named(tree, Role::frame, "Twirly");
        const Node* bar = frame ? tree.find(frame->children.at(0)) : nullptr;
        const pm::driver::Rect shown = s.driver().surface_rect(s.frame_surface());
        frame_where_shown = frame && frame->rect == pm::a11y::ScreenRect{shown.x, shown.y,
                                                                         shown.width, shown.height};
        bar_in_frame = bar && inside(bar->rect, shown);
        for (const Node& n : tree.nodes())
            hidden_items += n.role == Role::radio_menu_item && !n.has(st::visible);
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(top, (Lines{
                       "application \"Twirly\"",
                       "  frame \"Twirly\" active",
                       "    menu bar",
                       "      menu \"Options\" [Alt+O]",
                       "      menu \"Background\" [Alt+B]",
                       "      menu \"Foreground\" [Alt+F]",
                       "    panel focused",
                   }));
    EXPECT_EQ(options, (Lines{
                           "menu \"Options\" [Alt+O]",
                           "  menu item \"Number and Increment...\" [N] hidden",
                           "  separator hidden",
                           "  menu item \"About Twirly...\" [B] hidden",
                           "  menu item \"Exit\" [X] hidden",
                       }));
    EXPECT_EQ(hidden_items, 32);
    EXPECT_TRUE(frame_where_shown);
    EXPECT_TRUE(bar_in_frame);
}

TEST_F(AccessibilityTest, AnOpenPullDownShowsItsItemsWhereTheyAreDrawnWithTheFirstFocused) {
    Session s;
    Lines background;
    int items_in_pulldown = 0;
    s.then([](Session& s) { s.driver().key_press(Key('b'), pm::driver::mod_alt); });
    s.then([&](Session& s) {
        const Tree& tree = adapter->tree();
        background = outline_of(tree, Role::menu, "Background");
        const auto popups = s.driver().visible_surfaces(pm::driver::SurfaceKind::popup);
        const Node* menu = node_named(tree, Role::menu, "Background");
        if (menu && popups.size() == 1)
            for (pm::a11y::NodeId id : menu->children)
                items_in_pulldown +=
                    inside(tree.find(id)->rect, s.driver().surface_rect(popups[0]));
        s.driver().key_press(Key::escape);
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(background, (Lines{
                              "menu \"Background\" [Alt+B] expanded",
                              "  radio menu item \"Black\" [B] focused",
                              "  radio menu item \"Blue\" [L]",
                              "  radio menu item \"Red\" [R]",
                              "  radio menu item \"Pink\" [P]",
                              "  radio menu item \"Green\" [G]",
                              "  radio menu item \"Cyan\" [C]",
                              "  radio menu item \"Yellow\" [Y]",
                              "  radio menu item \"White\" [W] checked",
                              "  radio menu item \"Dark Gray\"",
                              "  radio menu item \"Dark Blue\"",
                              "  radio menu item \"Dark Red\"",
                              "  radio menu item \"Dark Pink\"",
                              "  radio menu item \"Dark Green\"",
                              "  radio menu item \"Dark Cyan\"",
                              "  radio menu item \"Brown\"",
                              "  radio menu item \"Light Gray\"",
                          }));
    EXPECT_EQ(items_in_pulldown, 16);
}

TEST_F(AccessibilityTest, AColourChosenByKeyboardMovesTheOneCheckAndTheFocusAsAReaderHearsIt) {
    Session s;
    std::vector<std::vector<std::string>> checked_before, checked_after;
    Lines events;
    s.then([&](Session& s) {
        checked_before = checked_items(adapter->tree());
        adapter->clear_events();
        s.driver().key_press(Key('b'), pm::driver::mod_alt);
    });
    s.then([](Session& s) { s.driver().key_press(Key::down); });
    s.then([](Session& s) { s.driver().key_press(Key::enter); });
    s.then([&](Session& s) {
        checked_after = checked_items(adapter->tree());
        events = told(*adapter, {EventKind::focus, EventKind::checked});
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    using Checked = std::vector<std::vector<std::string>>;
    EXPECT_EQ(checked_before, (Checked{{}, {"White"}, {"Black"}}));
    EXPECT_EQ(checked_after, (Checked{{}, {"Blue"}, {"Black"}}));
    EXPECT_EQ(events, (Lines{
                          "focus radio menu item \"Black\"",
                          "focus radio menu item \"Blue\"",
                          "checked radio menu item \"White\" off",
                          "checked radio menu item \"Blue\" on",
                          "focus panel \"\"",
                      }));
}

TEST_F(AccessibilityTest, TheOptionsDialogNamesEachFieldByItsLabelAndTellsTheFocusAsItMoves) {
    Session s;
    Lines dialog, events;
    s.then(open_options_dialog);
    s.then([&](Session& s) {
        dialog = outline_of(adapter->tree(), Role::dialog, "TWIRLY Drawing Options");
        adapter->clear_events();
        s.driver().key_press(Key::tab);
    });
    s.then([](Session& s) { s.driver().type_text(U"7"); });
    s.then([](Session& s) { s.driver().key_press(Key::tab); });
    s.then([&](Session& s) {
        events = told(*adapter, {EventKind::focus, EventKind::text, EventKind::caret});
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dialog, (Lines{
                          "dialog \"TWIRLY Drawing Options\" active modal",
                          "  label \"TWIRLY Drawing Options\"",
                          "  label \"Number of Boxes:\"",
                          "  entry \"Number of Boxes:\" focused text=\"50\" caret=2 labelled by "
                          "\"Number of Boxes:\"",
                          "  label \"Increment Divisor:\"",
                          "  entry \"Increment Divisor:\" text=\"20\" caret=2 labelled by "
                          "\"Increment Divisor:\"",
                          "  push button \"OK\" default",
                          "  push button \"Esc=Cancel\"",
                      }));
    EXPECT_EQ(events, (Lines{
                          "focus entry \"Increment Divisor:\"",
                          "text entry \"Increment Divisor:\"",
                          "caret entry \"Increment Divisor:\"",
                          "focus push button \"OK\"",
                      }));
}

TEST_F(AccessibilityTest, TheMessageBoxIsAnAlertOverTheDialogWithItsTextReadable) {
    Session s;
    Lines top, events;
    s.then(open_options_dialog);
    s.then([](Session& s) {
        s.driver().type_text(U"0");
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        top = outline(adapter->tree(), 1);
        const Lines alert = outline_of(adapter->tree(), Role::alert, "TWIRLY");
        top.insert(top.end(), alert.begin(), alert.end());
        adapter->clear_events();
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        events = told(*adapter, {EventKind::window_destroyed, EventKind::activated,
                                 EventKind::deactivated, EventKind::focus});
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(top, (Lines{
                       "application \"Twirly\"",
                       "  frame \"Twirly\" disabled",
                       "  dialog \"TWIRLY Drawing Options\" disabled modal",
                       "  alert \"TWIRLY\" active modal",
                       "alert \"TWIRLY\" active modal",
                       "  label \"Values must be greater than zero.\"",
                       "  push button \"OK\" focused default",
                   }));
    EXPECT_EQ(events, (Lines{
                          "window-destroyed (gone)",
                          "deactivated (gone)",
                          "activated dialog \"TWIRLY Drawing Options\"",
                          "focus entry \"Number of Boxes:\"",
                      }));
}

// A reader that presses what it finds, or moves its own focus there.
class PressingAdapter : public pm::a11y::RecordingAdapter {
  public:
    bool press(const Node* n) { return n && activate(n->id); }
    bool focus(const Node* n) { return n && activate(n->id, Request::focus); }
};

TEST(AccessibilityActions, AReaderChoosesAColourAndConfirmsTheDialogByTheirActions) {
    reset_drawing_state();
    auto reader = std::make_shared<PressingAdapter>();
    pm::win::use_accessibility_adapter(reader);
    Session s;
    bool pressed_colour = false, pressed_separator = true, pressed_ok = false;
    std::vector<std::vector<std::string>> checked;
    bool dialog_closed = false;
    s.then([&](Session& s) {
        const Tree& tree = reader->tree();
        const Node* foreground = node_named(tree, Role::menu, "Foreground");
        const Node* options = node_named(tree, Role::menu, "Options");
        pressed_colour = reader->press(node_named(tree, Role::radio_menu_item, "Red", foreground));
        pressed_separator = options && reader->press(tree.find(options->children.at(1)));
        s.driver().pointer_move(s.frame_surface(), 1, 1);
    });
    s.then(open_options_dialog);
    s.then([&](Session& s) {
        checked = checked_items(reader->tree());
        pressed_ok = reader->press(node_named(reader->tree(), Role::push_button, "OK"));
        s.driver().pointer_move(s.frame_surface(), 2, 2);
    });
    s.then([&](Session& s) {
        dialog_closed = s.driver().visible_surfaces(pm::driver::SurfaceKind::dialog).empty();
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    pm::win::use_accessibility_adapter(nullptr);
    EXPECT_TRUE(pressed_colour);
    EXPECT_FALSE(pressed_separator);
    EXPECT_EQ(checked, (std::vector<std::vector<std::string>>{{}, {"White"}, {"Red"}}));
    EXPECT_TRUE(pressed_ok);
    EXPECT_TRUE(dialog_closed);
}

// The program's focus follows a reader's to a field or push button of the dialog the user
// works in, as a press there would move it, and nowhere else: not to the client or a menu
// title, not to a label, not to a field of the dialog under the message box.
TEST(AccessibilityActions, TheProgramsFocusFollowsAReadersToTheFieldsAndButtonsOfTheActiveDialog) {
    reset_drawing_state();
    auto reader = std::make_shared<PressingAdapter>();
    pm::win::use_accessibility_adapter(reader);
    Session s;
    std::vector<std::string> wrong; // each request answered otherwise than it should be
    std::vector<std::string> focused;
    auto ask = [&](const char* what, const Node* n, bool taken) {
        if (!n || reader->focus(n) != taken)
            wrong.push_back(what);
    };
    auto note_focus = [&] {
        const Node* n = reader->tree().focused();
        focused.push_back(n ? std::string(pm::a11y::role_name(n->role)) + " \"" + n->name + "\""
                            : "none");
    };
    const auto named = [&](Role role, const char* name) {
        return node_named(reader->tree(), role, name);
    };
    s.then([&](Session& s) {
        ask("the client", reader->tree().focused(), false);
        ask("the Options title", named(Role::menu, "Options"), false);
        open_options_dialog(s);
    });
    s.then([&](Session& s) {
        ask("a label", named(Role::label, "Number of Boxes:"), false);
        ask("the second field", named(Role::entry, "Increment Divisor:"), true);
        s.driver().pointer_move(s.frame_surface(), 2, 2);
    });
    s.then([&](Session& s) {
        note_focus();
        ask("Esc=Cancel", named(Role::push_button, "Esc=Cancel"), true);
        s.driver().pointer_move(s.frame_surface(), 3, 3);
    });
    s.then([&](Session& s) {
        note_focus();
        ask("the first field", named(Role::entry, "Number of Boxes:"), true);
        s.driver().pointer_move(s.frame_surface(), 4, 4);
    });
    s.then([&](Session& s) {
        note_focus();
        s.driver().type_text(U"0");
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        note_focus();
        ask("a field under the message box", named(Role::entry, "Increment Divisor:"), false);
        s.driver().key_press(Key::enter);
    });
    s.then([](Session& s) { s.driver().key_press(Key::escape); });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    pm::win::use_accessibility_adapter(nullptr);
    EXPECT_EQ(wrong, Lines{});
    EXPECT_EQ(focused, (Lines{
                           "entry \"Increment Divisor:\"",
                           "push button \"Esc=Cancel\"",
                           "entry \"Number of Boxes:\"",
                           "push button \"OK\"",
                       }));
}

// An adapter nobody reads: the tree is never built.
class SilentAdapter : public pm::a11y::RecordingAdapter {
  public:
    bool listening() const override { return false; }
};

TEST(AccessibilityWithoutListener, NoTreeIsBuilt) {
    reset_drawing_state();
    auto silent = std::make_shared<SilentAdapter>();
    pm::win::use_accessibility_adapter(silent);
    Session s;
    s.then([](Session& s) { s.driver().key_press(Key('b'), pm::driver::mod_alt); });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(silent->updates(), 0);
}

} // namespace
