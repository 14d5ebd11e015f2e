// The CLIPBOARD and PRIMARY selections as ICCCM has them: owned by a window of the driver's
// own that no surface's end takes away, served as TARGETS, UTF8_STRING and STRING (Latin-1),
// and read from other owners by a conversion whose answer comes through the event loop.
#include "driver/x11/x11_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pm::driver::x11 {

namespace {

std::size_t index(Selection selection) {
    return static_cast<std::size_t>(selection);
}

// Latin-1, or nothing when the text holds a character beyond it.
std::optional<std::string> latin1_of(std::string_view utf8) {
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            latin1.push_back(static_cast<char>(byte));
            continue;
        }
        // Lead bytes C2 and C3 cover exactly U+0080 to U+00FF. For C3 A9 the low two bits of C3
        // give C0 and A9 adds 29, making E9.
        if ((byte != 0xC2 && byte != 0xC3) || i + 1 >= utf8.size())
            return std::nullopt;
        const auto next = static_cast<unsigned char>(utf8[++i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        latin1.push_back(static_cast<char>(((byte & 0x03) << 6) | (next & 0x3F)));
    }
    return latin1;
}

std::string utf8_of_latin1(std::string_view latin1) {
    std::string utf8;
    for (const char ch : latin1) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            utf8.push_back(ch);
        } else {
            // The reverse of latin1_of: E9 becomes C3 (C0 with the top two bits, 3) and A9 (80
            // with the low six, 29).
            utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

} // namespace

void X11Driver::set_up_selections() {
    xcb_connection_t* c = m_connection.get();
    m_selection_window = xcb_generate_id(c);
    // Input-only and not mapped here, it is both the owner of our selections and the requestor of
    // others'. It needs no event mask, as the server sends selection events to owner and requestor
    // without one.
    xcb_create_window(c, 0, m_selection_window, m_screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
}

xcb_atom_t X11Driver::atom_of(Selection selection) const {
    return selection == Selection::primary ? xcb_atom_t{XCB_ATOM_PRIMARY} : m_atoms.clipboard;
}

// Keeps the text here, since a selection's owner holds the data and hands it out at each request.
// The offer stands until on_selection_clear reports another owner; meanwhile convert_next answers
// our own requests from it.
void X11Driver::offer_text(Selection selection, std::string_view utf8) {
    if (lost())
        return;
    Offer& offer = m_offers[index(selection)];
    offer.owned = true;
    offer.utf8 = utf8;
    // ICCCM asks for the time of the user's action that made the offer, not CurrentTime.
    offer.since = m_last_time;
    xcb_set_selection_owner(m_connection.get(), m_selection_window, atom_of(selection),
                            m_last_time);
    xcb_flush(m_connection.get());
}

// Requests queue up because conversions share one window and one property: two at once would
// overwrite each other's answer. The text arrives later as a selection_text event, even when it is
// our own.
void X11Driver::request_text(Selection selection) {
    if (lost())
        return;
    m_requests.push_back(selection);
    convert_next();
}

// An owner that hangs must not block the queue: once the deadline passes, the request is answered
// with empty text and the next one starts. The conversion is reset first, since convert_next does
// nothing while one is set.
void X11Driver::give_up_conversion() {
    if (!m_converting || !m_converting->deadline.passed())
        return;
    const Selection abandoned = m_converting->selection;
    m_converting.reset();
    answer(abandoned, {});
    convert_next();
}

// -1 stands for no conversion under way, so no deadline to wake for.
int X11Driver::conversion_wait_ms() const {
    return m_converting ? m_converting->deadline.wait_ms() : -1;
}

// Answers from our own offers need no server and are given at once; the first selection owned
// elsewhere starts a conversion and ends the loop. With clipboard ours and primary not, a queue of
// clipboard, primary, clipboard answers the first, converts the second and holds the third until
// that is done, so answers keep the order of the requests.
void X11Driver::convert_next() {
    xcb_connection_t* c = m_connection.get();
    while (!m_converting && !m_requests.empty()) {
        const Selection selection = m_requests.front();
        m_requests.pop_front();
        if (const Offer& offer = m_offers[index(selection)]; offer.owned) {
            answer(selection, offer.utf8);
            continue;
        }
        m_converting = Conversion{selection, m_atoms.utf8_string, {}};
        xcb_convert_selection(c, m_selection_window, atom_of(selection), m_atoms.utf8_string,
                              m_atoms.selection_property, m_last_time);
        xcb_flush(c);
    }
}

void X11Driver::answer(Selection selection, std::string utf8) {
    push(Event{
        .type = EventType::selection_text, .detail = std::move(utf8), .selection = selection});
}

void X11Driver::on_selection_notify(const xcb_selection_notify_event_t* event) {
    // The target is compared too, so that after the fall back to STRING a late answer for
    // UTF8_STRING is not taken for the new one.
    if (event->requestor != m_selection_window || !m_converting ||
        event->selection != atom_of(m_converting->selection) ||
        event->target != m_converting->target)
        return;
    xcb_connection_t* c = m_connection.get();
    const Selection selection = m_converting->selection;
    if (event->property == XCB_NONE) {
        if (m_converting->target == m_atoms.utf8_string) {
            // An owner of the older kind: Latin-1 then.
            m_converting->target = XCB_ATOM_STRING;
            // The second attempt gets a full wait of its own. A refusal of STRING no longer
            // matches the test above and ends in empty text, so there is one retry at most.
            m_converting->deadline = AnswerDeadline{};
            xcb_convert_selection(c, m_selection_window, event->selection, XCB_ATOM_STRING,
                                  m_atoms.selection_property, m_last_time);
            xcb_flush(c);
            return;
        }
        m_converting.reset();
        answer(selection, {});
        convert_next();
        return;
    }
    // GetProperty counts its length in units of four bytes, hence the division. The 1 passed below
    // as its delete flag has the server remove the property once it is read to the end, leaving it
    // free for the next conversion.
    const auto length = static_cast<std::uint32_t>(m_max_request_bytes / 4);
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 1, m_selection_window, event->property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, length),
                               nullptr);
    // Stays empty when the reply fails, the format is not 8 bits or the transfer is incremental;
    // the requester still gets its event.
    std::string text;
    // An incremental transfer (INCR) is for more text than a field holds: not followed.
    if (reply && reply->format == 8 && reply->type != m_atoms.incr) {
        const std::string_view bytes(
            static_cast<const char*>(xcb_get_property_value(reply)),
            static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        text = reply->type == XCB_ATOM_STRING ? utf8_of_latin1(bytes) : std::string(bytes);
    }
    std::free(reply);
    m_converting.reset();
    answer(selection, std::move(text));
    convert_next();
}

// Another client took the selection. Dropping the offer makes later requests for it go to the new
// owner instead of returning our old text.
void X11Driver::on_selection_clear(const xcb_selection_clear_event_t* event) {
    if (event->owner != m_selection_window)
        return;
    for (const Selection selection : {Selection::clipboard, Selection::primary}) {
        if (event->selection == atom_of(selection)) {
            Offer& offer = m_offers[index(selection)];
            offer.owned = false;
            offer.utf8.clear();
        }
    }
}

// Writes the offer's text, in the form asked for, into the requestor's property and returns
// whether it did. On false nothing was written, and on_selection_request turns that into a
// refusal.
bool X11Driver::serve(const Offer& offer, const xcb_selection_request_event_t& request,
                      xcb_atom_t property) {
    xcb_connection_t* c = m_connection.get();
    if (request.target == m_atoms.targets) {
        const xcb_atom_t targets[] = {m_atoms.targets, m_atoms.utf8_string, XCB_ATOM_STRING};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, static_cast<std::uint32_t>(std::size(targets)), targets);
        return true;
    }
    std::string bytes;
    if (request.target == m_atoms.utf8_string) {
        bytes = offer.utf8;
    } else if (request.target == XCB_ATOM_STRING) {
        std::optional<std::string> latin1 = latin1_of(offer.utf8);
        // A text Latin-1 cannot hold is refused, for the requester to ask for UTF8_STRING.
        if (!latin1)
            return false;
        bytes = std::move(*latin1);
    } else {
        return false;
    }
    // Beyond one request it would take INCR, which a field's text never needs.
    if (bytes.size() + 64 > m_max_request_bytes)
        return false;
    // Format 8 makes the length a count of bytes. The 64 bytes kept spare in the check above cover
    // this request's own header and padding.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
    return true;
}

// Every request gets a SelectionNotify, since the requester waits for one; a property of XCB_NONE
// in it means refusal.
void X11Driver::on_selection_request(const xcb_selection_request_event_t* event) {
    xcb_connection_t* c = m_connection.get();
    // Clients before ICCCM 2 give no property: the target's name serves as one.
    const xcb_atom_t property = event->property == XCB_NONE ? event->target : event->property;
    const Offer* offer = nullptr;
    for (const Selection selection : {Selection::clipboard, Selection::primary}) {
        if (event->selection == atom_of(selection))
            offer = &m_offers[index(selection)];
    }
    // A request stamped before the offer began is refused: with an offer since 5000, one at 4990
    // fails and one at 5000 is served. CurrentTime on either side gives nothing to compare and
    // passes.
    const bool current = offer && offer->owned && event->owner == m_selection_window &&
                         (event->time == XCB_CURRENT_TIME || offer->since == XCB_CURRENT_TIME ||
                          event->time >= offer->since);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = event->time;
    notify.requestor = event->requestor;
    notify.selection = event->selection;
    notify.target = event->target;
    // The order matters twice: serve runs only when `current` has shown that `offer` is not null,
    // and it queues the property before the notice goes out, so the requester finds the data there
    // when told of it.
    notify.property = current && serve(*offer, *event, property) ? property : XCB_NONE;
    // Events go out as 32 bytes, whatever their own size.
    char wire[32] = {};
    static_assert(sizeof notify <= sizeof wire);
    // xcb_send_event reads 32 bytes from the pointer it is given, more than the notify struct
    // holds, so the struct is copied into a zeroed buffer of that size.
    std::memcpy(wire, &notify, sizeof notify);
    // With an empty event mask the server delivers the event to the client that created the
    // requestor window.
    xcb_send_event(c, 0, event->requestor, XCB_EVENT_MASK_NO_EVENT, wire);
    xcb_flush(c);
}

} // namespace pm::driver::x11
