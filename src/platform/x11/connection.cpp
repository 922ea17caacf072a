/*
 * Wraps one xcb connection, either opened here or borrowed, together with the screen it was asked
 * for and a name-to-atom cache. Both constructors call init() to find that screen, and ok() needs
 * both the connection and the screen. atom() interns names once, cardinals() and bytes() read one
 * window property each, and sendToRoot() delivers a client message to the root window and flushes.
 */
#include "platform/x11/connection.h"

#include <cstdlib>
#include <cstring>

namespace vemaris::platform::x11 {

Connection::Connection() {
    int screenNumber = 0;
    // A null display name makes xcb use $DISPLAY and write the default screen number back.
    conn_ = xcb_connect(nullptr, &screenNumber);
    owned_ = true;
    // xcb_connect returns an object even on failure, and that object must still be disconnected; a
    // null conn_ then makes ok() false.
    if (xcb_connection_has_error(conn_)) {
        xcb_disconnect(conn_);
        conn_ = nullptr;
        return;
    }
    init(screenNumber);
}

// owned_ stays false, so the destructor leaves the borrowed connection open.
Connection::Connection(xcb_connection_t* conn, int screenNumber) : conn_(conn) {
    if (conn_) init(screenNumber);
}

Connection::~Connection() {
    if (owned_ && conn_) xcb_disconnect(conn_);
}

void Connection::init(int screenNumber) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
    // A screen number past the last root leaves screen_ null; asking for screen 1 on a one-screen
    // display fails ok().
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == screenNumber) screen_ = it.data;
}

xcb_atom_t Connection::atom(const std::string& name) {
    auto found = atoms_.find(name);
    if (found != atoms_.end()) return found->second;
    auto r = reply(xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    // NONE is not cached, so a failed lookup is asked for again on the next call.
    if (a != XCB_ATOM_NONE) atoms_[name] = a;
    return a;
}

std::vector<std::uint32_t> Connection::cardinals(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
    std::vector<std::uint32_t> out;
    // The length is counted in 32-bit units: 1u << 16 allows 256 KiB, and longer values are cut.
    auto r = reply(xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, prop, type, 0, 1u << 16),
                                          nullptr));
    if (!r || r->format != 32 || r->type != type) return out;
    auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The value length is in bytes, so 12 bytes give 3 entries.
    out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    return out;
}

std::string Connection::bytes(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, xcb_atom_t* gotType) {
    auto r = reply(xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, prop, type, 0, 1u << 16),
                                          nullptr));
    // The actual type is reported even when the format is not 8, and NONE when there is no reply.
    if (gotType) *gotType = r ? r->type : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    if (!r || r->format != 8) return {};
    auto* v = static_cast<const char*>(xcb_get_property_value(r.get()));
    return std::string(v, static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
}

void Connection::sendToRoot(xcb_window_t about, xcb_atom_t type, const std::uint32_t (&data)[5]) {
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = about;
    ev.type = type;
    // All five 32-bit words, 20 bytes, are copied.
    std::memcpy(ev.data.data32, data, sizeof data);
    xcb_send_event(conn_, 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(conn_);
}

} // namespace vemaris::platform::x11
