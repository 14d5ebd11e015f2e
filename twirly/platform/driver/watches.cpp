/*
 * Joins descriptor watches and timers to the one poll a driver makes. A wait goes prepare, poll,
 * dispatch: prepare appends the pollfds and notes their ids in m_prepared, and dispatch matches
 * the results to those ids by position. Watches and timers draw ids from one counter, and the maps
 * iterate by id, so callbacks run in the order of adding, descriptors before timers.
 */
#include "driver/watches.h"

#include <algorithm>
#include <cassert>

namespace pm::driver {

int Watches::add(int fd, short events, Ready ready) {
    assert(fd >= 0 && ready && "a watch needs a descriptor and a callback");
    const int id = m_next_id++;
    m_watches.emplace(id, Watch{fd, events, std::move(ready)});
    return id;
}

void Watches::set_events(int id, short events) {
    if (auto it = m_watches.find(id); it != m_watches.end())
        it->second.events = events;
}

void Watches::remove(int id) {
    m_watches.erase(id);
}

int Watches::add_timer(std::chrono::milliseconds interval, bool enabled, Due due,
                       Clock::time_point now) {
    assert(due && "a timer needs a callback");
    const int id = m_next_id++;
    m_timers.emplace(id, Timer{interval, enabled, now + interval, std::move(due)});
    return id;
}

void Watches::set_timer(int id, std::chrono::milliseconds interval, bool enabled,
                        Clock::time_point now) {
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        it->second.interval = interval;
        // Only going from disabled to enabled restarts the countdown; a timer already running
        // keeps its due time and uses the new interval afterwards.
        if (enabled && !it->second.enabled)
            it->second.due_at = now + interval;
        it->second.enabled = enabled;
    }
}

void Watches::remove_timer(int id) {
    m_timers.erase(id);
}

int Watches::prepare(std::vector<pollfd>& fds, int timeout_ms, Clock::time_point now) {
    m_prepared.clear();
    for (const auto& [id, w] : m_watches) {
        // A pollfd with no events could still report POLLHUP or POLLERR, so a silenced watch is
        // left out altogether, and out of m_prepared too.
        if (w.events == 0)
            continue;
        fds.push_back(pollfd{w.fd, w.events, 0});
        m_prepared.push_back(id);
    }
    for (const auto& [id, t] : m_timers) {
        if (!t.enabled)
            continue;
        // Rounding up matters: 0.4 ms left becomes 1, where 0 would make the driver spin until the
        // timer is due.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t.due_at - now).count();
        // An overdue timer gives 0, since a negative wait would mean forever; the upper bound
        // keeps the value within int.
        const int wait = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
        timeout_ms = timeout_ms < 0 ? wait : std::min(timeout_ms, wait);
    }
    return timeout_ms;
}

bool Watches::dispatch(const pollfd* fds, Clock::time_point now) {
    // Working on a copy keeps this loop steady if a callback calls prepare again.
    const std::vector<int> prepared = m_prepared;
    m_prepared.clear();
    bool ran = false;
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        if (fds[i].revents == 0)
            continue;
        const auto it = m_watches.find(prepared[i]);
        if (it == m_watches.end())
            continue;
        const Ready ready = it->second.ready; // the callback may remove its own watch
        ready(fds[i].revents);
        ran = true;
    }
    // Due ids are gathered first, because callbacks may add or erase timers while a loop over the
    // map would be running.
    std::vector<int> due;
    for (const auto& [id, t] : m_timers)
        if (t.enabled && t.due_at <= now)
            due.push_back(id);
    for (int id : due) {
        const auto it = m_timers.find(id);
        if (it == m_timers.end())
            continue;
        // Set before the call, as the callback may remove this timer and leave `it` dangling.
        // Counting from `now` drops missed ticks instead of running them in a burst.
        it->second.due_at = now + it->second.interval;
        const Due call = it->second.due;
        call();
        ran = true;
    }
    return ran;
}

} // namespace pm::driver
