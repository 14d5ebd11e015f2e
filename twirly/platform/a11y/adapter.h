// What sits beneath the tree on each platform and tells the platform's screen readers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "a11y/changes.h"
#include "a11y/tree.h"

namespace pm::a11y {

class Adapter {
  public:
    virtual ~Adapter() = default;
    // Whether anyone reads the tree now; while no one does, no tree is built.
    virtual bool listening() const = 0;
    // The tree as it is after a loop turn, and the events that led to it from the last one
    // handed over (from an empty tree the first time).
    virtual void update(const Tree& tree, const std::vector<Event>& events) = 0;

    // What a reader asks of a node: its action (press, click), or the program's focus, which
    // follows the reader's own to a field or push button of the active dialog.
    enum class Request { action, focus };
    // What the adapter calls when a reader asks: true when the node takes the request; it is
    // done at the start of the next loop turn.
    using Activate = std::function<bool(NodeId, Request)>;
    void set_activate(Activate activate) { m_activate = std::move(activate); }

    // What a reader asks of an entry field's text, in characters of it: `text` (UTF-8) typed
    // over [begin, end) as the user would type it, or that range cut or copied to the
    // clipboard, or the clipboard's text typed in at `begin` (paste). The field's own rules
    // hold: what cannot be typed falls away, and what goes beyond its length limit.
    struct TextEdit {
        enum class Kind { replace, cut, copy, paste };
        Kind kind = Kind::replace;
        int begin = 0;
        int end = 0; // clamped to the text's length
        std::string text;
    };
    // True when the node is a field that takes the edit; it is done at the start of the next
    // loop turn, and the tree's text and caret change with it.
    using EditText = std::function<bool(NodeId, const TextEdit&)>;
    void set_edit_text(EditText edit) { m_edit_text = std::move(edit); }

    // Moves the highlight of a menu bar or a pull-down to the node, as the arrow keys would:
    // true when the node is an item that can be highlighted now; done at the start of the
    // next loop turn.
    using Select = std::function<bool(NodeId)>;
    void set_select(Select select) { m_select = std::move(select); }

  protected:
    bool activate(NodeId id, Request request = Request::action) const {
        return m_activate && m_activate(id, request);
    }
    bool edit_text(NodeId id, const TextEdit& edit) const {
        return m_edit_text && m_edit_text(id, edit);
    }
    bool select(NodeId id) const { return m_select && m_select(id); }

  private:
    Activate m_activate;
    EditText m_edit_text;
    Select m_select;
};

// The adapter of a platform without screen readers (the headless driver): it keeps the
// latest tree and every event, for tests to read.
class RecordingAdapter : public Adapter {
  public:
    bool listening() const override { return true; }
    void update(const Tree& tree, const std::vector<Event>& events) override;

    const Tree& tree() const { return m_tree; }
    const std::vector<Event>& events() const { return m_events; }
    void clear_events() { m_events.clear(); }
    int updates() const { return m_updates; }

  private:
    Tree m_tree;
    std::vector<Event> m_events;
    int m_updates = 0;
};

} // namespace pm::a11y
