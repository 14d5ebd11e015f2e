/*
 * Ends the stream with one display_lost, made by pop after lose, or queued in order and met at the
 * front.
 */
#include "driver/core/event_queue.h"

namespace pm::driver::core {

bool EventQueue::pop(Event& event) {
    if (m_lost) {
        if (m_reported)
            return false;
        m_reported = true;
        event = Event{.type = EventType::display_lost, .detail = m_why};
        return true;
    }
    if (m_pending.empty())
        return false;
    event = std::move(m_pending.front());
    m_pending.pop_front();
    if (event.type == EventType::display_lost) {
        // The event being returned is itself the report, so the next pop gives false.
        m_lost = m_reported = true;
        m_why = event.detail;
        m_pending.clear();
    }
    return true;
}

void EventQueue::lose(std::string why) {
    if (!m_lost)
        m_why = std::move(why);
    m_lost = true;
    m_pending.clear();
}

} // namespace pm::driver::core
