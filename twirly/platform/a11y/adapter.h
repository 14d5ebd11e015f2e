// What sits beneath the tree on each platform and tells the platform's screen readers.
#pragma once

#include <functional>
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

  protected:
    bool activate(NodeId id, Request request = Request::action) const {
        return m_activate && m_activate(id, request);
    }

  private:
    Activate m_activate;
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
