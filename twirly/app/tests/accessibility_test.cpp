// The accessibility tree of the running program as a screen reader would walk it, and the
// events it would hear while the user works by keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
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

// Each state adds a word with a leading space, so the result can be appended straight to a node's
// line. Enabled and visible are the normal case and are told by their absence; the other states
// are told by their presence.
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
    // The order of the table fixes the order of the words: a node both checked and focused reads "
    // focused checked". The expected lines in the tests depend on it, so reordering the table
    // breaks them.
    for (const auto& [bit, name] : names)
        if (n.has(bit))
            out += std::string(" ") + name;
    return out;
}

// One line per node under `id`: role, name, key binding, the states worth telling apart,
// an entry's text and caret, and the label of a field.
void outline(const Tree& tree, pm::a11y::NodeId id, int depth, std::vector<std::string>& out,
             int max_depth) {
    // An id that the tree does not hold prints nothing, and neither does a node deeper than the
    // limit. The limit is inclusive: with max_depth 1, depths 0 and 1 are printed.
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
    // A caret of 0 or more marks a node with editable text, so an emptied entry still prints
    // text="" caret=0, while labels and buttons, whose caret is negative, get no text part.
    if (n->caret >= 0)
        line += " text=\"" + n->text + "\" caret=" + std::to_string(n->caret);
    // The label is looked up by its id and its name printed, so the line proves that the link
    // leads to a node of the same tree and not merely that some id was set.
    if (const Node* label = tree.find(n->labelled_by))
        line += " labelled by \"" + label->name + "\"";
    out.push_back(line);
    // Children follow their parent at once, two spaces further in, so the lines come out in the
    // order of the children lists and the tests check that order too.
    for (pm::a11y::NodeId child : n->children)
        outline(tree, child, depth + 1, out, max_depth);
}

// Outlines the whole tree from its root, which is at depth 0. A tree without a root gives no
// lines, so a test that expects lines fails on the comparison instead of on a null pointer.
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
            // The node found becomes depth 0 of its own outline, wherever it sits in the tree, so
            // the expected lines start without indentation. If no node matches, the result is
            // empty.
            outline(tree, n.id, 0, out, 99);
            break;
        }
    return out;
}

// Finds the first node with the role and name, or null. With `under` given, only direct children
// of that node count; this is how "Red" of Foreground is told from "Red" of Background. A null
// `under` means any parent, not no match.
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
        // A menu gets its list before its items are looked at, so one without checks still holds
        // its place as an empty list. The result at start is {}, {"White"}, {"Black"} for Options,
        // Background and Foreground.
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
    // Keeps the events in the order they were recorded and drops the kinds not asked for, so a
    // test compares just the kinds it is about.
    std::vector<std::string> out;
    for (const Event& e : adapter.events()) {
        if (std::find(kinds.begin(), kinds.end(), e.kind) == kinds.end())
            continue;
        // The node is looked up when told() is called, not when the event happened. One that has
        // left the tree since has no name any more and reads "(gone)", as the closed message box
        // does in its test.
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

// True if `inner` lies wholly within `outer`; shared edges count as inside. An empty rectangle
// fails, so a node that was never given a place on the screen cannot pass by sitting at 0,0.
bool inside(const pm::a11y::ScreenRect& inner, const pm::driver::Rect& outer) {
    return inner.width > 0 && inner.height > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Posts the command that the menu item would send. Posting returns at once, so the calling step
// can end and the dialog is handled by the message loop; the pointer move then gives the loop an
// event to wake for. Look for the dialog in a later step, not in the one that calls this.
void open_options_dialog(Session& s) {
    constexpr USHORT cmdsrc_menu = 2;
    WinPostMsg(s.client(), WM_COMMAND, MPFROMSHORT(IDM_NUMINC), MPFROM2SHORT(cmdsrc_menu, FALSE));
    s.driver().pointer_move(s.frame_surface(), 1, 1);
}

using Lines = std::vector<std::string>;

// Installs a recording adapter around each test. googletest builds a new fixture object per test,
// so the recorded tree and events of one test do not reach the next.
class AccessibilityTest : public ::testing::Test {
  protected:
    // The drawing state is reset and the adapter installed before the test body creates its
    // Session, so the program starts from its initial colours and numbers and the adapter is there
    // from the first window on.
    void SetUp() override {
        reset_drawing_state();
        pm::win::use_accessibility_adapter(adapter);
    }
    // The adapter is registered in the window manager, outside the fixture, so it has to be taken
    // out again or later tests would go on reporting to it.
    void TearDown() override { pm::win::use_accessibility_adapter(nullptr); }

    std::shared_ptr<pm::a11y::RecordingAdapter> adapter =
        std::make_shared<pm::a11y::RecordingAdapter>();
};

// Looks at the tree before any input. The steps given to then() only collect values; they are
// compared after run() has returned, which holds for the other tests as well.
TEST_F(AccessibilityTest, AtStartTheFrameHoldsTheMenuBarTitlesAndTheFocusedClient) {
    Session s;
    Lines top, options;
    bool frame_where_shown = false, bar_in_frame = false;
    int hidden_items = 0;
    s.then([&](Session& s) {
        const Tree& tree = adapter->tree();
        // Depth 3 reaches application, frame, menu bar and menu titles. The items of the menus lie
        // at depth 4 and are left out here; those of Options are checked by their own outline.
        top = outline(tree, 3);
        options = outline_of(tree, Role::menu, "Options");
        const Node* frame = node_named(tree, Role::frame, "Twirly");
        // The menu bar is expected as the frame's first child, ahead of the client panel. The same
        // order is checked in the outline below.
        const Node* bar = frame ? tree.find(frame->children.at(0)) : nullptr;
        const pm::driver::Rect shown = s.driver().surface_rect(s.frame_surface());
        // The frame's rectangle must equal the one the driver reports for its surface, since a
        // reader uses it to point at the window on the screen.
        frame_where_shown = frame && frame->rect == pm::a11y::ScreenRect{shown.x, shown.y,
                                                                         shown.width, shown.height};
        bar_in_frame = bar && inside(bar->rect, shown);
        for (const Node& n : tree.nodes())
            hidden_items += n.role == Role::radio_menu_item && !n.has(st::visible);
        // The last step has to ask the frame to close, as that is what ends the message loop and
        // lets run() return.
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
    // Closed pull-downs keep their items in the tree, marked hidden: 16 colours under Background
    // and 16 under Foreground make 32.
    EXPECT_EQ(hidden_items, 32);
    EXPECT_TRUE(frame_where_shown);
    EXPECT_TRUE(bar_in_frame);
}

// Opens Background with Alt+B and reads it while it is open. The highlight starts on the first
// item, Black, although the check is on White: focus and check are separate states.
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
        // Only one popup may be up, as its rectangle is what the items are measured against.
        // Otherwise the count stays 0 and the final comparison with 16 fails.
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

// Follows one choice by keys: Alt+B puts the focus on Black, Down moves it to Blue, Enter checks
// Blue and gives the focus back to the client.
TEST_F(AccessibilityTest, AColourChosenByKeyboardMovesTheOneCheckAndTheFocusAsAReaderHearsIt) {
    Session s;
    std::vector<std::vector<std::string>> checked_before, checked_after;
    Lines events;
    s.then([&](Session& s) {
        checked_before = checked_items(adapter->tree());
        // Start-up has already produced events, so they are cleared after the first look at the
        // checks; the list then holds only what the keys cause.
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
    // Background goes from White to Blue while Foreground stays on Black, so the choice in one
    // menu leaves the other alone.
    EXPECT_EQ(checked_after, (Checked{{}, {"Blue"}, {"Black"}}));
    // The old check is taken off before the new one is set, so a reader does not hear of two
    // checked colours at once. The last line has an empty name because the client panel has none.
    EXPECT_EQ(events, (Lines{
                          "focus radio menu item \"Black\"",
                          "focus radio menu item \"Blue\"",
                          "checked radio menu item \"White\" off",
                          "checked radio menu item \"Blue\" on",
                          "focus panel \"\"",
                      }));
}

// Reads the dialog as it opens, with 50 and 20 in its fields, then goes through it by Tab. Each
// entry takes its name from its label and is also linked to it.
TEST_F(AccessibilityTest, TheOptionsDialogNamesEachFieldByItsLabelAndTellsTheFocusAsItMoves) {
    Session s;
    Lines dialog, events;
    s.then(open_options_dialog);
    s.then([&](Session& s) {
        dialog = outline_of(adapter->tree(), Role::dialog, "TWIRLY Drawing Options");
        // Clearing comes after the dialog is up and before the first Tab, so the events begin with
        // the focus reaching the second field.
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
    // The typed 7 both changes the text and moves the caret away from 2, so two events follow,
    // text first. The second Tab then goes on to OK.
    EXPECT_EQ(events, (Lines{
                          "focus entry \"Increment Divisor:\"",
                          "text entry \"Increment Divisor:\"",
                          "caret entry \"Increment Divisor:\"",
                          "focus push button \"OK\"",
                      }));
}

// Typing 0 and confirming makes the program refuse the value with a message box. Both windows
// beneath it, frame and dialog, must then read as disabled, and only the alert as active.
TEST_F(AccessibilityTest, TheMessageBoxIsAnAlertOverTheDialogWithItsTextReadable) {
    Session s;
    Lines top, events;
    s.then(open_options_dialog);
    s.then([](Session& s) {
        s.driver().type_text(U"0");
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        // Depth 1 lists just the application and its top-level windows. The alert's subtree is
        // appended to the same list, which is why its line appears twice in the expected text.
        top = outline(adapter->tree(), 1);
        const Lines alert = outline_of(adapter->tree(), Role::alert, "TWIRLY");
        top.insert(top.end(), alert.begin(), alert.end());
        adapter->clear_events();
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        // Enter has closed the message box by now, so its two events can no longer be named and
        // read "(gone)". The dialog is active again and the focus is back in the field with the
        // refused value.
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
    // False both when there is no such node and when the request is refused, so callers can pass
    // the result of node_named directly. No request is named, so activate() uses its default one.
    bool press(const Node* n) { return n && activate(n->id); }
    // Asks for the focus only, without pressing. A true result means that the request was taken;
    // the focus itself is read one step later.
    bool focus(const Node* n) { return n && activate(n->id, Request::focus); }
};

TEST(AccessibilityActions, AReaderChoosesAColourAndConfirmsTheDialogByTheirActions) {
    reset_drawing_state();
    auto reader = std::make_shared<PressingAdapter>();
    pm::win::use_accessibility_adapter(reader);
    Session s;
    // pressed_separator starts true and the other two false, each the opposite of what is
    // expected, so the checks at the end also fail if the step that sets them did not run.
    bool pressed_colour = false, pressed_separator = true, pressed_ok = false;
    std::vector<std::vector<std::string>> checked;
    bool dialog_closed = false;
    s.then([&](Session& s) {
        const Tree& tree = reader->tree();
        const Node* foreground = node_named(tree, Role::menu, "Foreground");
        const Node* options = node_named(tree, Role::menu, "Options");
        // The item is pressed while its pull-down is closed and hidden; a press needs no open
        // menu. The parent has to be given, since Background comes first and has a "Red" of its
        // own.
        pressed_colour = reader->press(node_named(tree, Role::radio_menu_item, "Red", foreground));
        // Child 1 of Options is the separator between the first item and "About Twirly...". It has
        // no action, so pressing it must be refused.
        pressed_separator = options && reader->press(tree.find(options->children.at(1)));
        // A reader's request does not come as an input event, so the pointer is moved to wake the
        // loop. The effect is read in a later step.
        s.driver().pointer_move(s.frame_surface(), 1, 1);
    });
    s.then(open_options_dialog);
    s.then([&](Session& s) {
        checked = checked_items(reader->tree());
        // The fields still hold 50 and 20, which the program accepts, so pressing OK closes the
        // dialog without a message box.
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
    // Records a request by its description if the answer differs from `taken`. A missing node also
    // counts as wrong, so a request expected to be refused cannot pass just because its target was
    // not found.
    auto ask = [&](const char* what, const Node* n, bool taken) {
        if (!n || reader->focus(n) != taken)
            wrong.push_back(what);
    };
    // Notes where the tree says the focus is. It is called one step after the request, when the
    // loop has had the chance to move the focus; in the same step the old place could still be
    // read.
    auto note_focus = [&] {
        const Node* n = reader->tree().focused();
        focused.push_back(n ? std::string(pm::a11y::role_name(n->role)) + " \"" + n->name + "\""
                            : "none");
    };
    const auto named = [&](Role role, const char* name) {
        return node_named(reader->tree(), role, name);
    };
    s.then([&](Session& s) {
        // At the start the focused node is the client itself. The request is refused even so, as
        // the client takes no focus from a reader.
        ask("the client", reader->tree().focused(), false);
        ask("the Options title", named(Role::menu, "Options"), false);
        open_options_dialog(s);
    });
    s.then([&](Session& s) {
        ask("a label", named(Role::label, "Number of Boxes:"), false);
        // The field takes the request while the label with the other field's name does not, so the
        // answer depends on the role and not on the name.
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
        // Brings the focus back from the cancel button to the first field, so that the 0 typed in
        // the next step lands there and calls up the message box.
        ask("the first field", named(Role::entry, "Number of Boxes:"), true);
        s.driver().pointer_move(s.frame_surface(), 4, 4);
    });
    s.then([&](Session& s) {
        note_focus();
        s.driver().type_text(U"0");
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        // The message box has the focus on its own OK button now. The field asked for next still
        // exists in the tree but belongs to the disabled dialog, so the request must be refused.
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

// A reader that edits fields and moves menus' highlight.
class EditingAdapter : public pm::a11y::RecordingAdapter {
  public:
    // Edits through a node, with false for a missing one. The offsets and the text are in the
    // TextEdit.
    bool edit(const Node* n, const TextEdit& e) { return n && edit_text(n->id, e); }
    // Moves the highlight to a menu title or item without choosing it.
    bool pick(const Node* n) { return n && select(n->id); }
};

using Edit = pm::a11y::Adapter::TextEdit;
using EditKind = Edit::Kind;

// Null when the dialog is not open. Callers look the field up anew for each use instead of keeping
// the pointer, as the tree changes between steps.
const Node* number_field(const Tree& tree) {
    return node_named(tree, Role::entry, "Number of Boxes:");
}

std::string field_line(const Tree& tree) {
    const Node* n = number_field(tree);
    return n ? "\"" + n->text + "\" caret=" + std::to_string(n->caret) : "(no field)";
}

// Each case starts from the dialog as it opens: "50" in the field, whose limit is 2.
TEST(AccessibilityEditableText, AReaderEditsAFieldByItsOwnRulesAndTheClipboardIsTheProgramsOwn) {
    // Offsets count characters, not bytes: the accented letter is two bytes in UTF-8 yet leaves
    // the caret at 1. INT_MAX as the end means up to the end of the text, since offsets beyond it
    // are cut back. A replace leaves the caret behind what was inserted, as in "47" with caret 2.
    const struct Case {
        const char* what;
        // Carried out in order, each on the result of the one before. For the paste: deleting 0 to
        // 1 turns "50" into "0", then "clip" goes in at 0, but the limit of 2 leaves room for one
        // character, giving "c0" with the caret at 1.
        std::vector<Edit> edits;
        std::string field;     // text and caret after the edits
        std::string clipboard; // the host's clipboard after them (it held "clip" before)
    } cases[] = {
        {"what typing could not give falls away",
         {{EditKind::replace, 0, INT_MAX,
           "\t4\xE2\x82\xAC"
           "7\n"}},
         "\"47\" caret=2",
         "clip"},
        {"the limit cuts the rest",
         {{EditKind::replace, 0, INT_MAX, "123"}},
         "\"12\" caret=2",
         "clip"},
        {"a full field takes nothing in",
         {{EditKind::replace, 1, 1, "9"}},
         "\"50\" caret=1",
         "clip"},
        {"a deletion frees room for an accented letter",
         {{EditKind::replace, 1, INT_MAX, ""}, {EditKind::replace, 0, 0, "\xC3\xA9"}},
         "\"\xC3\xA9"
         "5\" caret=1",
         "clip"},
        {"offsets beyond the text are its end",
         {{EditKind::replace, 7, 9, "x"}},
         "\"50\" caret=2",
         "clip"},
        {"everything deleted", {{EditKind::replace, 0, INT_MAX, ""}}, "\"\" caret=0", "clip"},
        {"cut", {{EditKind::cut, 0, 1, {}}}, "\"0\" caret=0", "5"},
        {"copy leaves the field as it was", {{EditKind::copy, 1, 2, {}}}, "\"50\" caret=2", "0"},
        {"paste after a deletion, cut by the limit",
         {{EditKind::replace, 0, 1, ""}, {EditKind::paste, 0, 0, {}}},
         "\"c0\" caret=1",
         "clip"},
    };
    // Each case runs its own session with a new reader, so that neither the text nor the clipboard
    // of one case is carried into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_drawing_state();
        auto reader = std::make_shared<EditingAdapter>();
        pm::win::use_accessibility_adapter(reader);
        Session s;
        bool taken = true;
        std::string field, clipboard;
        s.then([](Session& s) {
            // The clipboard gets a known text before any edit. Cases that do not cut or copy must
            // leave "clip" in it.
            s.driver().set_selection_text(pm::driver::Selection::clipboard, "clip");
            open_options_dialog(s);
        });
        s.then([&](Session& s) {
            // The edit stands before `taken` in the condition, so the remaining edits are still
            // made after one is refused. The edits of a case follow one another in the same step,
            // without the loop running between them.
            for (const Edit& e : c.edits)
                taken = reader->edit(number_field(reader->tree()), e) && taken;
            s.driver().pointer_move(s.frame_surface(), 2, 2);
        });
        s.then([&](Session& s) {
            field = field_line(reader->tree());
            clipboard = s.driver().selection_text(pm::driver::Selection::clipboard);
            s.driver().key_press(Key::escape);
        });
        s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
        EXPECT_EQ(s.run(), 0);
        pm::win::use_accessibility_adapter(nullptr);
        // Taken means that the field accepted the request, not that its text changed. A 9 offered
        // to the full "50" is taken too, although nothing goes in.
        EXPECT_TRUE(taken);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(clipboard, c.clipboard);
    }
}

// The dialog's picture once the field's text is "47", typed by the user or set by a reader,
// and what the reader heard on the way.
struct FieldPicture {
    // Stays empty if no dialog was visible when the picture was to be taken.
    std::vector<std::uint32_t> pixels;
    Lines events;
};

// Runs the same session either way and differs only in how "47" gets into the field, so a
// difference between two pictures comes from that alone. Typing replaces the selected "50"; the
// reader replaces 0 to the end.
FieldPicture dialog_with_47(bool by_reader) {
    reset_drawing_state();
    auto reader = std::make_shared<EditingAdapter>();
    pm::win::use_accessibility_adapter(reader);
    FieldPicture out;
    Session s;
    s.then(open_options_dialog);
    s.then([&](Session& s) {
        reader->clear_events();
        if (by_reader)
            reader->edit(number_field(reader->tree()), {EditKind::replace, 0, INT_MAX, "47"});
        else
            s.driver().type_text(U"47");
        // Both ways end with the same pointer move, so the pointer is at the same place in either
        // picture.
        s.driver().pointer_move(s.frame_surface(), 2, 2);
    });
    s.then([&](Session& s) {
        // Events and pixels are taken before Esc, which closes the dialog and would take its
        // surface away.
        out.events = told(*reader, {EventKind::text, EventKind::caret, EventKind::focus});
        const std::vector<pm::driver::SurfaceId> dialogs =
            s.driver().visible_surfaces(pm::driver::SurfaceKind::dialog);
        if (!dialogs.empty())
            out.pixels = s.driver().framebuffer(dialogs.front()).pixels;
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    pm::win::use_accessibility_adapter(nullptr);
    return out;
}

TEST(AccessibilityEditableText, TheFieldAReaderSetLooksAsTypedAndIsHeardChanging) {
    const FieldPicture typed = dialog_with_47(false);
    const FieldPicture set = dialog_with_47(true);
    // Two missing pictures would compare equal, so it is made sure first that there is one.
    ASSERT_FALSE(typed.pixels.empty());
    EXPECT_TRUE(set.pixels == typed.pixels);
    // The caret stays at 2.
    EXPECT_EQ(set.events, (Lines{"text entry \"Number of Boxes:\""}));
}

// Tries a label, a push button and a field of a disabled dialog, in the order of the results. The
// label has the same name as the field, so only its role sets it apart.
TEST(AccessibilityEditableText, OnlyAnEnabledFieldTakesAnEdit) {
    reset_drawing_state();
    auto reader = std::make_shared<EditingAdapter>();
    pm::win::use_accessibility_adapter(reader);
    Session s;
    std::vector<bool> taken;
    s.then(open_options_dialog);
    s.then([&](Session& s) {
        const Tree& tree = reader->tree();
        const Edit e{EditKind::replace, 0, INT_MAX, "1"};
        taken = {reader->edit(node_named(tree, Role::label, "Number of Boxes:"), e),
                 reader->edit(node_named(tree, Role::push_button, "OK"), e)};
        // The 0 and Enter bring up the message box, which disables the dialog for the next
        // request.
        s.driver().type_text(U"0");
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        // The message box is up: the dialog beneath it, and its fields, are disabled.
        taken.push_back(
            reader->edit(number_field(reader->tree()), {EditKind::replace, 0, INT_MAX, "1"}));
        s.driver().key_press(Key::enter);
    });
    s.then([](Session& s) { s.driver().key_press(Key::escape); });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    pm::win::use_accessibility_adapter(nullptr);
    EXPECT_EQ(taken, (std::vector<bool>{false, false, false}));
}

// The highlight as the tree tells it: the focused node of the menu bar.
std::string focused_name(const Tree& tree) {
    // During menu mode the focused node is the highlighted title or item; outside it, the client
    // panel, whose name is empty.
    const Node* n = tree.focused();
    return n ? std::string(pm::a11y::role_name(n->role)) + " \"" + n->name + "\"" : "(none)";
}

// Wakes the loop for a reader's request with a move of the pointer over the client, which
// no menu state heeds.
void nudge(Session& s) {
    // Kept across calls so that x alternates between 20 and 21. Two calls in a row thus name
    // different points, and the second is a real move as well.
    static int moves = 0;
    int x = 0, y = 0;
    // The point is given in the client's coordinates but the driver expects those of the frame's
    // surface, so it has to be converted first.
    s.window_to_surface(s.client(), 20 + moves++ % 2, 20, x, y);
    s.driver().pointer_move(s.frame_surface(), x, y);
}

// Walks the highlight from a bar title into an open pull-down and over to another menu. Requests
// are answered at once and collected in `taken`; where the highlight went is read in the following
// step and collected in `seen`.
TEST(AccessibilitySelection, AReaderMovesTheHighlightOfTheBarAndOfAnOpenPullDown) {
    reset_drawing_state();
    auto reader = std::make_shared<EditingAdapter>();
    pm::win::use_accessibility_adapter(reader);
    Session s;
    std::vector<bool> taken;
    Lines seen;
    // Fetches a menu's child by position, counted from 0: in the colour menus 0 is Black, 1 Blue
    // and 2 Red. A missing menu or a position past the end gives null.
    auto item = [&](const char* menu, int index) -> const Node* {
        const Node* m = node_named(reader->tree(), Role::menu, menu);
        return m && index < static_cast<int>(m->children.size())
                   ? reader->tree().find(m->children[index])
                   : nullptr;
    };
    s.then([&](Session& s) {
        // Closed, an item of a pull-down cannot be highlighted; a title can.
        taken.push_back(reader->pick(item("Background", 2)));
        // On a closed bar this highlights the title but does not open it, so the next step sees
        // the menu "Foreground" itself focused.
        taken.push_back(reader->pick(node_named(reader->tree(), Role::menu, "Foreground")));
        nudge(s);
    });
    s.then([&](Session& s) {
        seen.push_back(focused_name(reader->tree()));
        // Down opens it, as in menu mode begun by F10.
        s.driver().key_press(Key::down);
    });
    s.then([&](Session& s) {
        seen.push_back(focused_name(reader->tree()));
        // Red of the open Foreground is taken. Blue of Background is refused, because that
        // pull-down is closed, and must not disturb the highlight on Red.
        taken.push_back(reader->pick(item("Foreground", 2)));
        taken.push_back(reader->pick(item("Background", 1))); // not the open one
        nudge(s);
    });
    s.then([&](Session& s) {
        seen.push_back(focused_name(reader->tree()));
        // With a pull-down open, another title opens as the arrow keys open it.
        taken.push_back(reader->pick(node_named(reader->tree(), Role::menu, "Background")));
        nudge(s);
    });
    s.then([&](Session& s) {
        seen.push_back(focused_name(reader->tree()));
        // Background has opened with its first item, Black, highlighted, so Enter chooses Black as
        // the background colour and ends menu mode.
        s.driver().key_press(Key::enter);
    });
    s.then([&](Session& s) {
        seen.push_back(focused_name(reader->tree()));
        open_options_dialog(s);
    });
    s.then([&](Session& s) {
        // Under the modal dialog the frame's bar is disabled.
        taken.push_back(reader->pick(node_named(reader->tree(), Role::menu, "Options")));
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    pm::win::use_accessibility_adapter(nullptr);
    EXPECT_EQ(taken, (std::vector<bool>{false, true, true, false, true, false}));
    EXPECT_EQ(seen, (Lines{
                        "menu \"Foreground\"",
                        "radio menu item \"Black\"",
                        "radio menu item \"Red\"",
                        "radio menu item \"Black\"",
                        "panel \"\"",
                    }));
    // Background is now Black through Enter, while Foreground is still Black although Red was
    // highlighted there: moving the highlight chooses nothing. The reader still holds its last
    // tree after the program has ended.
    EXPECT_EQ(checked_items(reader->tree()),
              (std::vector<std::vector<std::string>>{{}, {"Black"}, {"Black"}}));
}

// Keys a reader holds while it decides on them (as the AT-SPI registry does): the program
// sees them in the order typed, once their verdicts are in, and never those consumed.
using Offered = pm::a11y::RecordingAdapter::OfferedKey;
using pm::driver::EventType;

// The ticket of the offered key of `type` for `key` (the n-th such, from 0).
std::uint64_t ticket_of(const pm::a11y::RecordingAdapter& reader, EventType type, Key key,
                        int nth = 0) {
    // The conditions are tested from left to right, so `nth` is counted down only for keys that
    // match in type and value. Keys already decided stay in the list, which lets a test ask for
    // their tickets again.
    for (const Offered& o : reader.offered_keys())
        if (o.key.type == type && o.key.key == key && nth-- == 0)
            return o.ticket;
    // Marks the test as failed but lets it go on, so the session can still run to its end.
    ADD_FAILURE() << "no such key offered";
    return 0;
}

// What the offered keys were, in order: "v" for a press, "^" for a release, then the key (or
// the character of a text event alone).
std::string offered_line(const pm::a11y::RecordingAdapter& reader) {
    std::string out;
    for (const Offered& o : reader.offered_keys()) {
        out += o.key.type == EventType::key_down ? "v"
               : o.key.type == EventType::key_up ? "^"
                                                 : "t";
        const auto k = static_cast<unsigned>(
            o.key.type == EventType::text ? o.key.ch : static_cast<char32_t>(o.key.key));
        // Characters above the space and below 0x7F stand for themselves and others are written as
        // a number: the press of 1 gives "v1 ", a space would give "#32". Each key ends with a
        // blank, the last one too.
        out +=
            k > 0x20 && k < 0x7F ? std::string(1, static_cast<char>(k)) : "#" + std::to_string(k);
        out += ' ';
    }
    return out;
}

// Verdicts may come in any order, but keys leave only from the front of the queue. The keys wait
// as press 1, release 1, press 2, release 2, press 3, release 3, and the four readings of the
// field show how far the queue has moved.
TEST(AccessibilityKeys, HeldKeysReachTheProgramInOrderOnceDecidedAndConsumedOnesNever) {
    reset_drawing_state();
    auto reader = std::make_shared<pm::a11y::RecordingAdapter>();
    pm::win::use_accessibility_adapter(reader);
    Session s;
    std::vector<std::string> fields;
    std::string offered;
    s.then(open_options_dialog);
    s.then([&](Session& s) {
        // Holding starts only once the dialog is open, so nothing used to open it is held up.
        reader->hold_keys(true);
        s.driver().type_text(U"123"); // over the selected "50"
        nudge(s);
    });
    s.then([&](Session& s) {
        offered = offered_line(*reader);
        // Still "50": the keys have been offered to the reader but not yet given to the program.
        fields.push_back(field_line(reader->tree()));
        // The later keys are decided first, "2" consumed: all wait behind the first press.
        reader->release_key(ticket_of(*reader, EventType::key_down, Key('3')), false);
        reader->release_key(ticket_of(*reader, EventType::key_up, Key('3')), false);
        reader->release_key(ticket_of(*reader, EventType::key_down, Key('2')), true);
        reader->release_key(ticket_of(*reader, EventType::key_up, Key('1')), false);
        nudge(s);
    });
    s.then([&](Session& s) {
        fields.push_back(field_line(reader->tree()));
        // With this the front of the queue is free. Press 1 and release 1 go through and the
        // consumed press 2 is dropped, but release 2 has no verdict yet and stops press 3, so the
        // field reads "1".
        reader->release_key(ticket_of(*reader, EventType::key_down, Key('1')), false);
        nudge(s);
    });
    s.then([&](Session& s) {
        // Everything up to the release of "2" has gone through; the press of "2", with the
        // character it typed, went nowhere.
        fields.push_back(field_line(reader->tree()));
        // The last missing verdict. Release 2 goes through and the 3 behind it follows, which
        // gives "13".
        reader->release_key(ticket_of(*reader, EventType::key_up, Key('2')), false);
        // A verdict given twice, or for no key, changes nothing.
        reader->release_key(ticket_of(*reader, EventType::key_down, Key('1')), true);
        reader->release_key(999, true);
        nudge(s);
    });
    s.then([&](Session& s) {
        fields.push_back(field_line(reader->tree()));
        // Holding ends before Esc is pressed; otherwise Esc would wait for a verdict as well and
        // the dialog would stay open.
        reader->hold_keys(false);
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    pm::win::use_accessibility_adapter(nullptr);
    // A typed character is one key to a reader: its text event is not offered apart.
    EXPECT_EQ(offered, "v1 ^1 v2 ^2 v3 ^3 ");
    EXPECT_EQ(fields,
              (Lines{"\"50\" caret=2", "\"50\" caret=2", "\"1\" caret=1", "\"13\" caret=2"}));
}

// Runs the driver's timers as if `later` had passed, and wakes the loop.
void let_time_pass(Session& s, std::chrono::milliseconds later) {
    // Nothing is slept or polled: the timers are run with a time that lies `later` ahead of the
    // clock, so the test takes no real time. The woken event then makes the loop go round and
    // handle the keys let through.
    pm::driver::Watches& watches = s.driver().watches();
    std::vector<pollfd> fds;
    watches.prepare(fds, 0);
    watches.dispatch(fds.data(), pm::driver::Watches::Clock::now() + later);
    s.driver().push_event({.type = EventType::woken});
}

// Three keys wait here: the press of 8 with its character, the release of 8 and the lone character
// 9. No verdict is given, so only the passing of time can let them through.
TEST(AccessibilityKeys, AKeyWhoseVerdictDoesNotComeInTimeGoesThroughAllTheSame) {
    reset_drawing_state();
    auto reader = std::make_shared<pm::a11y::RecordingAdapter>();
    pm::win::use_accessibility_adapter(reader);
    Session s;
    std::vector<std::string> fields;
    s.then(open_options_dialog);
    s.then([&](Session& s) {
        reader->hold_keys(true);
        s.driver().type_text(U"8");
        // A character without a press has no key to travel with, so it is offered to the reader as
        // a key of its own and appears as "t9".
        s.driver().push_event({.type = EventType::text, .ch = U'9'}); // a character alone
        nudge(s);
    });
    s.then([&](Session& s) {
        fields.push_back(field_line(reader->tree()));
        // Not yet due: nothing moves.
        let_time_pass(s, std::chrono::milliseconds(20));
    });
    s.then([&](Session& s) {
        // 20 ms must be too short, so the next reading still has to show "50".
        fields.push_back(field_line(reader->tree()));
        // Each waiting key's time runs out in turn (the timer then points at the next one's).
        let_time_pass(s, std::chrono::seconds(1));
    });
    s.then([&](Session& s) {
        fields.push_back(field_line(reader->tree()));
        // One jump frees one key, however long it is. The first lets the press of 8 through, the
        // second its release, which changes no text, and the third the 9: hence "8", "8" and then
        // "89".
        let_time_pass(s, std::chrono::seconds(1));
    });
    s.then([&](Session& s) {
        fields.push_back(field_line(reader->tree()));
        let_time_pass(s, std::chrono::seconds(1));
    });
    s.then([&](Session& s) {
        fields.push_back(field_line(reader->tree()));
        // The reader's late answer finds no key to consume.
        reader->release_key(ticket_of(*reader, EventType::key_down, Key('8')), true);
        reader->hold_keys(false);
        s.driver().key_press(Key::escape);
    });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    pm::win::use_accessibility_adapter(nullptr);
    EXPECT_EQ(offered_line(*reader), "v8 ^8 t9 ");
    EXPECT_EQ(fields, (Lines{"\"50\" caret=2", "\"50\" caret=2", "\"8\" caret=1", "\"8\" caret=1",
                             "\"89\" caret=2"}));
}

// An adapter nobody reads: the tree is never built.
class SilentAdapter : public pm::a11y::RecordingAdapter {
  public:
    // The window manager asks this to learn whether a tree is wanted at all. The rest is
    // inherited, so the recorder would show any update or key that reached it.
    bool listening() const override { return false; }
};

TEST(AccessibilityWithoutListener, NoTreeIsBuilt) {
    reset_drawing_state();
    auto silent = std::make_shared<SilentAdapter>();
    // Holding is switched on to make the test strict: if keys were offered to this adapter after
    // all, they would be held and appear in its list.
    silent->hold_keys(true);
    pm::win::use_accessibility_adapter(silent);
    Session s;
    // Opening a menu changes focus and states, which would cause updates if somebody were
    // listening.
    s.then([](Session& s) { s.driver().key_press(Key('b'), pm::driver::mod_alt); });
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(silent->updates(), 0);
    // Nor is any key offered to it: they go straight to the program.
    EXPECT_TRUE(silent->offered_keys().empty());
}

} // namespace
