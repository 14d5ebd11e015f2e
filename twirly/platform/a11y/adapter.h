// What sits beneath the tree on each platform and tells the platform's screen readers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "a11y/changes.h"
#include "a11y/tree.h"
#include "driver/driver.h"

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

    // Keys go to readers before the program acts on them (a reader's own commands, its echo
    // of what is typed). `key` is a key_down, key_up or text event; true when the adapter
    // holds it: it then gives its verdict on `ticket` later, from within the driver's wait,
    // and a key a reader consumed never reaches the program. Keys after a held one wait
    // behind it, and a verdict that does not come in time lets the key through.
    virtual bool offer_key(const driver::Event& /*key*/, std::uint64_t /*ticket*/) { return false; }
    using KeyVerdict = std::function<void(std::uint64_t ticket, bool consumed)>;
    void set_key_verdict(KeyVerdict verdict) { m_key_verdict = std::move(verdict); }

  protected:
    void key_verdict(std::uint64_t ticket, bool consumed) const {
        if (m_key_verdict)
            m_key_verdict(ticket, consumed);
    }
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
    KeyVerdict m_key_verdict;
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

    // Held keys, for tests of a reader that decides on them later: while holding, each key
    // offered is kept, with its ticket, until release_key gives the verdict.
    struct OfferedKey {
        driver::Event key;
        std::uint64_t ticket = 0;
    };
    void hold_keys(bool hold) { m_hold_keys = hold; }
    bool offer_key(const driver::Event& key, std::uint64_t ticket) override;
    const std::vector<OfferedKey>& offered_keys() const { return m_offered_keys; }
    void release_key(std::uint64_t ticket, bool consumed) { key_verdict(ticket, consumed); }

  private:
    bool m_hold_keys = false;
    std::vector<OfferedKey> m_offered_keys;
    Tree m_tree;
    std::vector<Event> m_events;
    int m_updates = 0;
};

} // namespace pm::a11y
