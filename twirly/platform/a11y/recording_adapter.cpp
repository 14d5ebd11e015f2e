/*
 * Copies the latest tree, appends each update's events to one running list, and accepts offered
 * keys only while m_hold_keys is set.
 */
#include "a11y/adapter.h"

namespace pm::a11y {

void RecordingAdapter::update(const Tree& tree, const std::vector<Event>& events) {
    m_tree = tree;
    m_events.insert(m_events.end(), events.begin(), events.end());
    ++m_updates;
}

bool RecordingAdapter::offer_key(const driver::Event& key, std::uint64_t ticket) {
    if (!m_hold_keys)
        return false;
    m_offered_keys.push_back({key, ticket});
    return true;
}

} // namespace pm::a11y
