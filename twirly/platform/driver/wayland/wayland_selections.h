// The seat's two selections: the clipboard through wl_data_device, the primary selection
// through zwp_primary_selection_v1 where the compositor offers it. Offers are served from the
// text kept here; another client's text arrives through a pipe that the driver's one wait
// watches beside the connection.
#pragma once

#include "driver/answer_deadline.h"
#include "driver/driver.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "primary-selection-unstable-v1-client.h"

namespace pm::driver::wayland {

class Selections {
  public:
    using Answer = std::function<void(Selection, std::string utf8)>;

    explicit Selections(Answer answer) : m_answer(std::move(answer)) {}
    ~Selections();
    Selections(const Selections&) = delete;
    Selections& operator=(const Selections&) = delete;

    // The registry's globals this part binds; false for others.
    bool bind(wl_registry* registry, std::uint32_t name, std::string_view interface,
              std::uint32_t version);
    // Makes the seat's devices, once the globals are bound.
    void attach(wl_seat* seat);

    // `serial`: the latest input event's, which the compositor asks of a new owner.
    void offer(Selection selection, std::string_view utf8, std::uint32_t serial);
    void request(Selection selection);
    // The descriptor the driver's wait watches (-1: none), and what it does when readable.
    int reading_fd() const { return m_reading ? m_reading->fd : -1; }
    void read_some();
    // An owner that has not given its text in a while is taken to have none; until then the
    // driver's wait lasts no longer than the rest of that while (-1: no text awaited).
    void give_up_reading();
    int reading_wait_ms() const;

    // The protocol's callbacks.
    void on_offer(void* offer, std::string_view mime);
    void on_new_offer(Selection selection, void* offer);
    void on_selection(Selection selection, void* offer);
    void on_drag_enter(wl_data_offer* offer);
    void on_drag_leave();
    void on_send(void* source, int fd);
    void on_cancelled(void* source);

  private:
    struct Offered {
        Selection selection;
        void* offer = nullptr;
        std::vector<std::string> mimes;
    };
    struct Reading {
        Selection selection;
        int fd = -1;
        std::string bytes;
        AnswerDeadline deadline;
    };
    Offered* offered(void* offer);
    void forget(void* offer);
    void destroy_offer(Selection selection, void* offer);
    void destroy_source(Selection selection);
    void read_next();
    void finish_reading();

    Answer m_answer;
    wl_data_device_manager* m_clipboard_manager = nullptr;
    zwp_primary_selection_device_manager_v1* m_primary_manager = nullptr;
    wl_data_device* m_clipboard_device = nullptr;
    zwp_primary_selection_device_v1* m_primary_device = nullptr;
    std::vector<Offered> m_offers;           // announced, with their types
    void* m_current[2] = {nullptr, nullptr}; // the selections' offers now, null when empty
    wl_data_offer* m_drag = nullptr;         // a drag over a surface: never taken
    void* m_source[2] = {nullptr, nullptr};  // ours while we own the selection
    std::string m_text[2];                   // what our sources serve
    std::optional<Reading> m_reading;
    std::deque<Selection> m_requests; // waiting for the reading before them
};

} // namespace pm::driver::wayland
