/*
 * Reads the pointer's position and the cursor image from the X server, and sends ClientMessage
 * notifications to a window. X11Cursor keeps the shared Connection alive through hold_ and uses it
 * by reference. Its constructor probes XFixes once, and image() returns false whenever that probe
 * did not report major version 1 or later. Position queries and notifications do not depend on
 * XFixes.
 */
#include "platform/x11/x11_cursor.h"

#include <xcb/xfixes.h>

#include <cstring>

#include "platform/notify.h"

namespace vemaris::platform::x11 {

X11Cursor::X11Cursor(std::shared_ptr<Connection> conn) : hold_(std::move(conn)), conn_(*hold_) {
    if (!conn_.ok()) return;
    // Asks for XFixes 4.0; the server replies with the version it supports, and any major version
    // from 1 on is taken as enough for the cursor image.
    auto v = reply(xcb_xfixes_query_version_reply(conn_.get(), xcb_xfixes_query_version(conn_.get(), 4, 0), nullptr));
    xfixes_ = v && v->major_version >= 1;
}

Point PointerPosition(Connection& conn) {
    if (!conn.ok()) return {};
    auto r = reply(xcb_query_pointer_reply(conn.get(), xcb_query_pointer(conn.get(), conn.root()), nullptr));
    return r ? Point{r->root_x, r->root_y} : Point{};
}

Point X11Cursor::position() { return PointerPosition(conn_); }

bool X11Cursor::image(CursorImage& out) {
    if (!xfixes_) return false;
    auto r = reply(xcb_xfixes_get_cursor_image_reply(conn_.get(), xcb_xfixes_get_cursor_image(conn_.get()), nullptr));
    if (!r || r->width == 0 || r->height == 0) return false;
    const std::size_t n = static_cast<std::size_t>(r->width) * r->height;
    // The reply must hold at least width * height pixel values before the copy below reads them;
    // for example, a 32x32 cursor needs 1024.
    if (static_cast<std::size_t>(xcb_xfixes_get_cursor_image_cursor_image_length(r.get())) < n) return false;
    const std::uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r.get());
    out.width = r->width;
    out.height = r->height;
    out.hotX = r->xhot;
    out.hotY = r->yhot;
    out.argb.assign(px, px + n);
    return true;
}

bool postNotification(Connection& conn, WindowId target, std::uint32_t wParam, std::uint32_t lParam,
                      const char* message) {
    if (!conn.ok() || target == kNoWindow) return false;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = target;
    ev.type = conn.atom(message);
    ev.data.data32[0] = wParam;
    ev.data.data32[1] = lParam;
    // The checked send is followed by xcb_request_check, which waits for the server, so false also
    // covers a target the server rejects, such as a destroyed window.
    xcb_void_cookie_t ck = xcb_send_event_checked(conn.get(), 0, target, XCB_EVENT_MASK_NO_EVENT,
                                                  reinterpret_cast<const char*>(&ev));
    xcb_generic_error_t* err = xcb_request_check(conn.get(), ck);
    const bool ok = err == nullptr;
    std::free(err);
    return ok;
}

} // namespace vemaris::platform::x11
