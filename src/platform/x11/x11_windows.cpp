/*
 * Queries and drives top-level windows on an X server through EWMH and ICCCM properties,
 * root-window tree queries and client messages. X11Windows keeps its Connection alive via hold_
 * and uses it by reference. Each public query gives an empty or false result when the connection
 * is down or the id is kNoWindow. OuterRect reads a window's frame rectangle, with fallbacks when
 * the window manager publishes no extents. PlaceOuterRect sets a window's client geometry from a
 * wanted frame rectangle.
 */
#include "platform/x11/x11_windows.h"

#include <algorithm>
#include <cstring>

namespace vemaris::platform::x11 {

namespace {
// WM_NAME of type STRING is Latin-1.
std::string latin1ToUtf8(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // ASCII bytes pass through unchanged, and each byte from 0x80 to 0xff becomes two UTF-8
        // bytes; for example, 0xe9 becomes 0xc3 0xa9.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}
} // namespace

bool X11Windows::exists(WindowId w) {
    if (!conn_.ok() || w == kNoWindow) return false;
    // A window counts as existing when GetWindowAttributes gets a reply; an error instead of a
    // reply means the id is gone.
    auto r = reply(xcb_get_window_attributes_reply(conn_.get(), xcb_get_window_attributes(conn_.get(), w), nullptr));
    return r != nullptr;
}

WindowId X11Windows::foreground() {
    if (!conn_.ok()) return kNoWindow;
    // Without a window manager that sets _NET_ACTIVE_WINDOW on root, the result is kNoWindow.
    auto v = conn_.cardinals(conn_.root(), conn_.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return v.empty() ? kNoWindow : v[0];
}

bool X11Windows::outerRect(WindowId w, Rect& rect) { return OuterRect(conn_, w, rect); }

bool OuterRect(Connection& conn_, WindowId w, Rect& rect) {
    if (!conn_.ok() || w == kNoWindow) return false;
    xcb_connection_t* c = conn_.get();
    // Root has no frame, so its rectangle is the screen size.
    if (w == conn_.root()) {
        rect = {0, 0, conn_.screen()->width_in_pixels, conn_.screen()->height_in_pixels};
        return true;
    }
    auto geo = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    // Translating the window's origin to root coordinates gives its screen position however deep
    // it sits inside frames.
    auto tr = reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, conn_.root(), 0, 0), nullptr));
    if (!geo || !tr) return false;
    auto ext = conn_.cardinals(w, conn_.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // The extents are left, right, top, bottom; for example, origin (100, 50), size 800x600 and
    // extents 2, 2, 30, 2 give {98, 20, 902, 652}.
    if (ext.size() >= 4) {
        const int left = static_cast<int>(ext[0]), right = static_cast<int>(ext[1]);
        const int top = static_cast<int>(ext[2]), bottom = static_cast<int>(ext[3]);
        rect = {tr->dst_x - left, tr->dst_y - top, tr->dst_x + geo->width + right,
                tr->dst_y + geo->height + bottom};
        return true;
    }
    // No frame extents: the frame is the ancestor that is a child of root.
    xcb_window_t cur = w;
    // The walk stops after 16 levels, at a child of root, or when a query fails; cur then holds
    // the furthest ancestor reached.
    for (int depth = 0; depth < 16; ++depth) {
        auto q = reply(xcb_query_tree_reply(c, xcb_query_tree(c, cur), nullptr));
        if (!q) break;
        if (q->parent == conn_.root() || q->parent == XCB_NONE) break;
        cur = q->parent;
    }
    // The ancestor's geometry is relative to its parent, which is root when the walk ended there;
    // its border is added on both sides.
    if (cur != w) {
        auto fg = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, cur), nullptr));
        if (fg) {
            const int b = fg->border_width;
            rect = {fg->x, fg->y, fg->x + fg->width + 2 * b, fg->y + fg->height + 2 * b};
            return true;
        }
    }
    // When no ancestor was found, the window's own translated origin is moved outward by its
    // border on each side.
    const int b = geo->border_width;
    rect = {tr->dst_x - b, tr->dst_y - b, tr->dst_x + geo->width + b, tr->dst_y + geo->height + b};
    return true;
}

bool PlaceOuterRect(Connection& conn, WindowId w, const Rect& outer) {
    if (!conn.ok() || w == kNoWindow) return false;
    const auto ext = conn.cardinals(w, conn.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // Without published extents the client size for outer cannot be worked out, so nothing is
    // sent.
    if (ext.size() < 4) return false;
    // The client size is the outer size minus the frame; for example, an outer width of 1000 with
    // left and right extents of 2 gives 996.
    const std::int64_t width = std::int64_t{outer.right} - outer.left - ext[0] - ext[1];
    const std::int64_t height = std::int64_t{outer.bottom} - outer.top - ext[2] - ext[3];
    // Sizes that are not positive, or that exceed 0x7fff, are refused.
    if (width <= 0 || height <= 0 || width > 0x7fff || height > 0x7fff) return false;
    // Above scale 1 Qt asks the window manager for sizes in steps of its own unit; this window's
    // size counts pixels, so the step goes (Qt sets it again only when it resizes the window).
    constexpr std::uint32_t kResizeIncrement = 1u << 6;  // PResizeInc in WM_SIZE_HINTS' flags
    auto hints = conn.cardinals(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    // Only the PResizeInc bit is cleared, and the rest of WM_NORMAL_HINTS is written back
    // unchanged.
    if (!hints.empty() && (hints[0] & kResizeIncrement)) {
        hints[0] &= ~kResizeIncrement;
        xcb_change_property(conn.get(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            static_cast<std::uint32_t>(hints.size()), hints.data());
    }
    // With static gravity (what Qt asks for a window placed by its inner geometry) the window
    // manager puts the client exactly where it is asked.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(outer.left + static_cast<int>(ext[0])),
                                    static_cast<std::uint32_t>(outer.top + static_cast<int>(ext[2])),
                                    static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    // The client is placed at outer's corner, moved in by the left and top extents.
    xcb_configure_window(conn.get(), w,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // Nothing here waits for a reply, so true means the requests were sent, not that the window
    // manager carried them out.
    xcb_flush(conn.get());
    return true;
}

std::vector<WindowId> X11Windows::zOrder() {
    std::vector<WindowId> out;
    if (!conn_.ok()) return out;
    // _NET_CLIENT_LIST_STACKING lists windows bottom to top.
    auto v = conn_.cardinals(conn_.root(), conn_.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (v.empty()) {
        // No window manager: root's children, bottom to top.
        auto q = reply(xcb_query_tree_reply(conn_.get(), xcb_query_tree(conn_.get(), conn_.root()), nullptr));
        if (q) {
            auto* kids = xcb_query_tree_children(q.get());
            v.assign(kids, kids + xcb_query_tree_children_length(q.get()));
        }
    }
    // The list is reversed so that the topmost window comes first.
    out.assign(v.rbegin(), v.rend());
    return out;
}

bool X11Windows::hasState(WindowId w, const char* state) {
    // The window has the state when the named atom appears in its _NET_WM_STATE atom list.
    auto v = conn_.cardinals(w, conn_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    return std::find(v.begin(), v.end(), conn_.atom(state)) != v.end();
}

bool X11Windows::isVisible(WindowId w) {
    if (!conn_.ok() || w == kNoWindow) return false;
    auto r = reply(xcb_get_window_attributes_reply(conn_.get(), xcb_get_window_attributes(conn_.get(), w), nullptr));
    // map_state treats only unmapped windows as invisible, so a mapped window under an unmapped
    // parent passes this check.
    if (!r || r->map_state == XCB_MAP_STATE_UNMAPPED) return false;
    return !hasState(w, "_NET_WM_STATE_HIDDEN");
}

bool X11Windows::isMinimised(WindowId w) {
    if (!conn_.ok() || w == kNoWindow) return false;
    if (hasState(w, "_NET_WM_STATE_HIDDEN")) return true;
    // The ICCCM WM_STATE property has its own atom as its type.
    auto v = conn_.cardinals(w, conn_.atom("WM_STATE"), conn_.atom("WM_STATE"));
    return !v.empty() && v[0] == 3;  // IconicState
}

std::string X11Windows::caption(WindowId w) {
    if (!conn_.ok() || w == kNoWindow) return {};
    // The UTF-8 _NET_WM_NAME is preferred; WM_NAME is read with any type and converted only when
    // its type is STRING.
    std::string s = conn_.bytes(w, conn_.atom("_NET_WM_NAME"), conn_.atom("UTF8_STRING"));
    if (!s.empty()) return s;
    xcb_atom_t type = XCB_ATOM_NONE;
    s = conn_.bytes(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, &type);
    return type == XCB_ATOM_STRING ? latin1ToUtf8(s) : s;
}

WindowId X11Windows::parent(WindowId w) {
    if (!conn_.ok() || w == kNoWindow) return kNoWindow;
    auto v = conn_.cardinals(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    // A WM_TRANSIENT_FOR that names root counts as no parent.
    return v.empty() || v[0] == conn_.root() ? kNoWindow : v[0];
}

void X11Windows::raise(WindowId w) {
    if (!exists(w)) return;
    // Activation goes through the window manager first, followed by a direct restack request.
    activate(w);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(conn_.get(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(conn_.get());
}

void X11Windows::activate(WindowId w) {
    if (!exists(w)) return;
    // Source indication 2: a pager-like request the window manager honours at once.
    const std::uint32_t data[5] = {2, XCB_CURRENT_TIME, 0, 0, 0};
    conn_.sendToRoot(w, conn_.atom("_NET_ACTIVE_WINDOW"), data);
}

void X11Windows::restore(WindowId w) {
    if (!exists(w)) return;
    // Action 0 removes the hidden state, with source indication 2; the window is then mapped in
    // case it was unmapped.
    const std::uint32_t data[5] = {0 /* remove */, conn_.atom("_NET_WM_STATE_HIDDEN"), 0, 2, 0};
    conn_.sendToRoot(w, conn_.atom("_NET_WM_STATE"), data);
    xcb_map_window(conn_.get(), w);
    xcb_flush(conn_.get());
}

std::vector<WindowId> X11Windows::findByCaption(const std::string& wanted) {
    std::vector<WindowId> out;
    if (!conn_.ok()) return out;
    // Root's own children (hidden windows are never managed, so they stay there), top first,
    // then the managed clients that live inside frames.
    std::vector<WindowId> candidates;
    auto q = reply(xcb_query_tree_reply(conn_.get(), xcb_query_tree(conn_.get(), conn_.root()), nullptr));
    if (q) {
        auto* kids = xcb_query_tree_children(q.get());
        candidates.assign(kids, kids + xcb_query_tree_children_length(q.get()));
        // QueryTree lists children bottom to top, so reversing puts the top first.
        std::reverse(candidates.begin(), candidates.end());
    }
    for (WindowId w : zOrder())
        if (std::find(candidates.begin(), candidates.end(), w) == candidates.end()) candidates.push_back(w);
    for (WindowId w : candidates) {
        // Byte for byte: the property bytes of either name, not a converted text.
        const std::string net = conn_.bytes(w, conn_.atom("_NET_WM_NAME"), conn_.atom("UTF8_STRING"));
        const std::string plain = conn_.bytes(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
        // Empty names never match, so an empty wanted string finds nothing.
        if ((!net.empty() && net == wanted) || (!plain.empty() && plain == wanted)) out.push_back(w);
    }
    return out;
}

bool X11Windows::close(WindowId w) {
    if (!exists(w)) return false;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    // WM_DELETE_WINDOW asks the client to close itself; true means the request was sent, not that
    // the window closed.
    ev.type = conn_.atom("WM_PROTOCOLS");
    ev.data.data32[0] = conn_.atom("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(conn_.get(), 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(conn_.get());
    return true;
}

} // namespace vemaris::platform::x11
