#include "a11y/adapter.h"

namespace pm::a11y {

void RecordingAdapter::update(const Tree& tree, const std::vector<Event>& events) {
    m_tree = tree;
    m_events.insert(m_events.end(), events.begin(), events.end());
    ++m_updates;
}

} // namespace pm::a11y
