/*
 * Carries text between this program and other clients for two selections, which share their logic
 * and differ only in the protocol calls. The free functions at the top are the protocol's
 * listeners and pass events to the Selections object. Incoming offers are listed first and become
 * current or a drag later, while requests queue up and are answered one at a time, from our own
 * text or through a pipe. Managers must be bound before the seat is attached, and the devices made
 * there before our text can be offered.
 */
#include "driver/wayland/wayland_selections.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pm::driver::wayland {

namespace {

// The value picks the slot in m_current, m_source and m_text, which have two entries each, so the
// enumerators must be 0 and 1.
constexpr std::size_t index(Selection selection) {
    return static_cast<std::size_t>(selection);
}

// The text types offered, and the ones taken, best first: all of them UTF-8 (plain text
// without a character set is UTF-8 on today's desktops).
constexpr const char* text_types[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};

// A field's text is far shorter; more from another client is not read.
constexpr std::size_t most_read = 64 * 1024;

// Every listener here is registered with the Selections object as its data, so that object must
// stay at one address while its proxies live; the deleted copy operations also rule out moves.
Selections* of(void* data) {
    return static_cast<Selections*>(data);
}

// wl_data_offer
void offer_type(void* data, wl_data_offer* offer, const char* mime) {
    of(data)->on_offer(offer, mime);
}
// Empty handlers still have to be filled in: libwayland aborts when an event arrives whose
// listener entry is null.
void offer_source_actions(void*, wl_data_offer*, std::uint32_t) {}
void offer_action(void*, wl_data_offer*, std::uint32_t) {}
const wl_data_offer_listener data_offer_listener = {
    .offer = offer_type, .source_actions = offer_source_actions, .action = offer_action};

// wl_data_device
void device_data_offer(void* data, wl_data_device*, wl_data_offer* offer) {
    // Drags are announced through this same event, before anything tells them from the clipboard.
    // Each offer is therefore listed as the clipboard's, and on_drag_enter takes a drag's out
    // again.
    of(data)->on_new_offer(Selection::clipboard, offer);
}
void device_enter(void* data, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
                  wl_data_offer* offer) {
    of(data)->on_drag_enter(offer);
}
void device_leave(void* data, wl_data_device*) {
    of(data)->on_drag_leave();
}
void device_motion(void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void device_drop(void* data, wl_data_device*) {
    // A drop ends the drag like a leave: the offer is destroyed with nothing read from it.
    of(data)->on_drag_leave();
}
void device_selection(void* data, wl_data_device*, wl_data_offer* offer) {
    of(data)->on_selection(Selection::clipboard, offer);
}
const wl_data_device_listener data_device_listener = {.data_offer = device_data_offer,
                                                      .enter = device_enter,
                                                      .leave = device_leave,
                                                      .motion = device_motion,
                                                      .drop = device_drop,
                                                      .selection = device_selection};

// wl_data_source
void source_target(void*, wl_data_source*, const char*) {}
void source_send(void* data, wl_data_source* source, const char*, std::int32_t fd) {
    // The requested type is ignored because each type we offer stands for the same UTF-8 bytes.
    of(data)->on_send(source, fd);
}
void source_cancelled(void* data, wl_data_source* source) {
    of(data)->on_cancelled(source);
}
void source_dnd_drop_performed(void*, wl_data_source*) {}
void source_dnd_finished(void*, wl_data_source*) {}
void source_action(void*, wl_data_source*, std::uint32_t) {}
const wl_data_source_listener data_source_listener = {.target = source_target,
                                                      .send = source_send,
                                                      .cancelled = source_cancelled,
                                                      .dnd_drop_performed =
                                                          source_dnd_drop_performed,
                                                      .dnd_finished = source_dnd_finished,
                                                      .action = source_action};

// The primary selection's counterparts.
void primary_offer_type(void* data, zwp_primary_selection_offer_v1* offer, const char* mime) {
    of(data)->on_offer(offer, mime);
}
const zwp_primary_selection_offer_v1_listener primary_offer_listener = {.offer =
                                                                            primary_offer_type};
void primary_data_offer(void* data, zwp_primary_selection_device_v1*,
                        zwp_primary_selection_offer_v1* offer) {
    of(data)->on_new_offer(Selection::primary, offer);
}
void primary_selection(void* data, zwp_primary_selection_device_v1*,
                       zwp_primary_selection_offer_v1* offer) {
    of(data)->on_selection(Selection::primary, offer);
}
const zwp_primary_selection_device_v1_listener primary_device_listener = {
    .data_offer = primary_data_offer, .selection = primary_selection};
void primary_send(void* data, zwp_primary_selection_source_v1* source, const char*,
                  std::int32_t fd) {
    of(data)->on_send(source, fd);
}
void primary_cancelled(void* data, zwp_primary_selection_source_v1* source) {
    of(data)->on_cancelled(source);
}
const zwp_primary_selection_source_v1_listener primary_source_listener = {
    .send = primary_send, .cancelled = primary_cancelled};

} // namespace

// Requests still waiting are dropped without an answer. Proxies go before the devices they came
// from, and devices before their managers.
Selections::~Selections() {
    if (m_reading)
        close(m_reading->fd);
    for (const Selection selection : {Selection::clipboard, Selection::primary})
        destroy_source(selection);
    // The current offers are among those announced.
    for (const Offered& o : m_offers)
        destroy_offer(o.selection, o.offer);
    // A drag's offer was taken out of m_offers when it entered, so the loop above has not
    // destroyed it.
    if (m_drag)
        wl_data_offer_destroy(m_drag);
    if (m_clipboard_device)
        wl_data_device_destroy(m_clipboard_device);
    if (m_primary_device)
        zwp_primary_selection_device_v1_destroy(m_primary_device);
    if (m_clipboard_manager)
        wl_data_device_manager_destroy(m_clipboard_manager);
    if (m_primary_manager)
        zwp_primary_selection_device_manager_v1_destroy(m_primary_manager);
}

// True means the global was claimed here. A second global of a kind already bound gives false and
// leaves the first in use.
bool Selections::bind(wl_registry* registry, std::uint32_t name, std::string_view interface,
                      std::uint32_t version) {
    if (interface == wl_data_device_manager_interface.name && !m_clipboard_manager) {
        // Version 3 for the drag's actions, which the listeners must then answer.
        m_clipboard_manager = static_cast<wl_data_device_manager*>(
            wl_registry_bind(registry, name, &wl_data_device_manager_interface,
                             std::min<std::uint32_t>(version, 3)));
        return true;
    }
    if (interface == zwp_primary_selection_device_manager_v1_interface.name && !m_primary_manager) {
        m_primary_manager = static_cast<zwp_primary_selection_device_manager_v1*>(wl_registry_bind(
            registry, name, &zwp_primary_selection_device_manager_v1_interface, 1));
        return true;
    }
    return false;
}

// Calling this again makes only the devices still missing, so a device is never replaced or given
// its listener twice.
void Selections::attach(wl_seat* seat) {
    if (!seat)
        return;
    if (m_clipboard_manager && !m_clipboard_device) {
        m_clipboard_device = wl_data_device_manager_get_data_device(m_clipboard_manager, seat);
        wl_data_device_add_listener(m_clipboard_device, &data_device_listener, this);
    }
    if (m_primary_manager && !m_primary_device) {
        m_primary_device =
            zwp_primary_selection_device_manager_v1_get_device(m_primary_manager, seat);
        zwp_primary_selection_device_v1_add_listener(m_primary_device, &primary_device_listener,
                                                     this);
    }
}

// The text is copied before the source exists, so a send event always finds it. Without a device
// for the selection no source is made; the slot stays null, and a later request looks to other
// clients' offers.
void Selections::offer(Selection selection, std::string_view utf8, std::uint32_t serial) {
    destroy_source(selection);
    m_text[index(selection)] = utf8;
    if (selection == Selection::clipboard && m_clipboard_device) {
        wl_data_source* source = wl_data_device_manager_create_data_source(m_clipboard_manager);
        wl_data_source_add_listener(source, &data_source_listener, this);
        // The types go onto the source before it becomes the selection, since other clients learn
        // them when the selection is announced.
        for (const char* mime : text_types)
            wl_data_source_offer(source, mime);
        wl_data_device_set_selection(m_clipboard_device, source, serial);
        m_source[index(selection)] = source;
    } else if (selection == Selection::primary && m_primary_device) {
        zwp_primary_selection_source_v1* source =
            zwp_primary_selection_device_manager_v1_create_source(m_primary_manager);
        zwp_primary_selection_source_v1_add_listener(source, &primary_source_listener, this);
        for (const char* mime : text_types)
            zwp_primary_selection_source_v1_offer(source, mime);
        zwp_primary_selection_device_v1_set_selection(m_primary_device, source, serial);
        m_source[index(selection)] = source;
    }
}

// With a reading under way the request only waits; otherwise the answer may be called before this
// returns, as for our own text.
void Selections::request(Selection selection) {
    m_requests.push_back(selection);
    read_next();
}

void Selections::give_up_reading() {
    if (!m_reading || !m_reading->deadline.passed())
        return;
    // Text that came only in part is thrown away, so the answer is empty rather than cut short.
    m_reading->bytes.clear();
    finish_reading();
}

int Selections::reading_wait_ms() const {
    return m_reading ? m_reading->deadline.wait_ms() : -1;
}

// Runs until a reading starts or the queue is empty. Requests that can be settled at once are
// answered inside the loop, and its condition is checked afresh each time because an answer may
// itself call request.
void Selections::read_next() {
    while (!m_reading && !m_requests.empty()) {
        const Selection selection = m_requests.front();
        m_requests.pop_front();
        // While we own the selection the kept text is the answer. Going through the pipe would
        // mean waiting for a send event that this same driver has to serve.
        if (m_source[index(selection)]) {
            m_answer(selection, m_text[index(selection)]);
            continue;
        }
        const Offered* o = offered(m_current[index(selection)]);
        const char* type = nullptr;
        // Our order decides, not the owner's: from an offer listing text/plain and then
        // UTF8_STRING, UTF8_STRING is taken.
        for (const char* mime : text_types) {
            if (o && !type && std::find(o->mimes.begin(), o->mimes.end(), mime) != o->mimes.end())
                type = mime;
        }
        int ends[2] = {-1, -1};
        // An empty selection, one without a text type and a failed pipe all give an empty answer,
        // so the requester still hears back.
        if (!type || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            m_answer(selection, {});
            continue;
        }
        if (selection == Selection::clipboard)
            wl_data_offer_receive(static_cast<wl_data_offer*>(o->offer), type, ends[1]);
        else
            zwp_primary_selection_offer_v1_receive(
                static_cast<zwp_primary_selection_offer_v1*>(o->offer), type, ends[1]);
        // The request carries a copy of the descriptor to the owner; ours of the writing end
        // must go, or the end of the text would never show.
        close(ends[1]);
        m_reading = Reading{selection, ends[0], {}, {}};
    }
}

// Empties the pipe of what is there now and keeps it in m_reading, so a long text may take several
// calls. The reading end must be non-blocking, or the loop would stall the driver between the
// owner's writes.
void Selections::read_some() {
    if (!m_reading)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(m_reading->fd, chunk, sizeof chunk);
        if (got > 0) {
            // The limit is checked before a chunk is added, so the text may pass it by less than
            // one chunk: 65535 bytes held plus 4096 read makes 69631. Later bytes are still read
            // but dropped, which lets the owner finish writing and the end show.
            if (m_reading->bytes.size() < most_read)
                m_reading->bytes.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        // Nothing more for now: the reading stays open and the driver's next wait brings us back
        // here.
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        break; // the end, or a failure: what came is the text
    }
    finish_reading();
}

void Selections::finish_reading() {
    // The reading is moved out and cleared before the answer runs, so a request made from within
    // the answer can start the next one without touching this one's state.
    Reading done = std::move(*m_reading);
    m_reading.reset();
    close(done.fd);
    m_answer(done.selection, std::move(done.bytes));
    read_next();
}

// The pointer is into m_offers, so it holds only until an offer is added or removed.
Selections::Offered* Selections::offered(void* offer) {
    for (Offered& o : m_offers)
        if (offer && o.offer == offer)
            return &o;
    return nullptr;
}

// Types for an offer no longer listed, such as a drag's, are ignored.
void Selections::on_offer(void* offer, std::string_view mime) {
    if (Offered* o = offered(offer))
        o->mimes.emplace_back(mime);
}

// The listener is added right away because the offer's types follow as its own events.
void Selections::on_new_offer(Selection selection, void* offer) {
    m_offers.push_back(Offered{selection, offer, {}});
    if (selection == Selection::clipboard)
        wl_data_offer_add_listener(static_cast<wl_data_offer*>(offer), &data_offer_listener, this);
    else
        zwp_primary_selection_offer_v1_add_listener(
            static_cast<zwp_primary_selection_offer_v1*>(offer), &primary_offer_listener, this);
}

void Selections::on_selection(Selection selection, void* offer) {
    void*& current = m_current[index(selection)];
    // The same offer named again must survive, since it stays current. A null offer means the
    // selection is now empty: the old offer goes and requests get empty text.
    if (current != offer) {
        // A reading under way keeps its pipe; the offer it came from may go.
        forget(current);
        destroy_offer(selection, current);
    }
    current = offer;
}

void Selections::on_drag_enter(wl_data_offer* offer) {
    on_drag_leave();
    m_drag = offer;
    // Off the list, the drag's offer belongs to m_drag alone; left on it, the destructor would
    // destroy it a second time.
    forget(offer);
}

void Selections::on_drag_leave() {
    if (m_drag)
        wl_data_offer_destroy(m_drag);
    m_drag = nullptr;
}

// The descriptor is ours to close, whether or not the source is still one we hold; the reader sees
// the end of the text only once it is closed.
void Selections::on_send(void* source, int fd) {
    for (const Selection selection : {Selection::clipboard, Selection::primary}) {
        if (source != m_source[index(selection)])
            continue;
        // A field's text fits the pipe at once: the write never waits on the reader.
        const std::string& text = m_text[index(selection)];
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::size_t sent = 0;
        // A write may take only part: of 5000 bytes, 4096 may go first and the other 904 on the
        // next turn.
        while (sent < text.size()) {
            const ssize_t put = write(fd, text.data() + sent, text.size() - sent);
            if (put <= 0)
                break;
            sent += static_cast<std::size_t>(put);
        }
    }
    close(fd);
}

// Another client has taken the selection. Clearing the slot sends later requests to that client's
// offer instead of our old text.
void Selections::on_cancelled(void* source) {
    for (const Selection selection : {Selection::clipboard, Selection::primary}) {
        if (source == m_source[index(selection)]) {
            destroy_source(selection);
            m_text[index(selection)].clear();
        }
    }
}

// Only takes the offer off the list; destroying it is left to whoever holds it next.
void Selections::forget(void* offer) {
    std::erase_if(m_offers, [offer](const Offered& o) { return offer && o.offer == offer; });
}

void Selections::destroy_offer(Selection selection, void* offer) {
    if (!offer)
        return;
    if (selection == Selection::clipboard)
        wl_data_offer_destroy(static_cast<wl_data_offer*>(offer));
    else
        zwp_primary_selection_offer_v1_destroy(static_cast<zwp_primary_selection_offer_v1*>(offer));
}

// The slot is set to null because the other methods read it as whether we own the selection.
void Selections::destroy_source(Selection selection) {
    void*& source = m_source[index(selection)];
    if (!source)
        return;
    if (selection == Selection::clipboard)
        wl_data_source_destroy(static_cast<wl_data_source*>(source));
    else
        zwp_primary_selection_source_v1_destroy(
            static_cast<zwp_primary_selection_source_v1*>(source));
    source = nullptr;
}

} // namespace pm::driver::wayland
