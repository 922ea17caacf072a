#include "platform/qt/window_names.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace vemaris::platform::qt {

namespace {
xcb_connection_t* x(void* conn) { return static_cast<xcb_connection_t*>(conn); }

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (r) atom = r->atom;
    std::free(r);
    return atom;
}

// The XEmbed tray icon is such a window: the tray host takes it in, so it is no top-level
// window of the program, and tools find the icon by Qt's name for it.
bool EmbeddedElsewhere(const QWidget* w) {
    return w->windowType() == Qt::Window && w->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}
} // namespace

void WindowNames::Install() {
    static WindowNames* installed = nullptr;
    if (installed || !qApp) return;
    installed = new WindowNames;
    installed->setParent(qApp);
    qApp->installEventFilter(installed);
}

WindowNames::WindowNames() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    conn_ = c;
    netWmName_ = intern(c, "_NET_WM_NAME");
    utf8String_ = intern(c, "UTF8_STRING");
    clientLeader_ = intern(c, "WM_CLIENT_LEADER");
}

bool WindowNames::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!conn_ || (type != QEvent::Show && type != QEvent::WindowTitleChange && type != QEvent::WinIdChange))
        return false;
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || !w->testAttribute(Qt::WA_WState_Created) || EmbeddedElsewhere(w)) return false;
    const auto id = static_cast<unsigned>(w->internalWinId());
    if (id == 0) return false;
    if (!leaderDone_) unnameLeaderOf(id);
    // Qt writes the names while it makes the window; the Show that follows, and a caption
    // changed later, come after that.
    if (type != QEvent::WinIdChange && w->windowTitle().isEmpty()) clearName(id);
    return false;
}

void WindowNames::unnameLeaderOf(unsigned window) {
    xcb_connection_t* c = x(conn_);
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, clientLeader_, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t leader = XCB_WINDOW_NONE;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        std::memcpy(&leader, xcb_get_property_value(r), sizeof leader);
    std::free(r);
    if (leader == XCB_WINDOW_NONE) return;  // not yet told: the next window will tell
    leaderDone_ = true;
    if (leader != window) clearName(leader);
}

void WindowNames::clearName(unsigned window) {
    xcb_connection_t* c = x(conn_);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmName_, utf8String_, 8, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
}

} // namespace vemaris::platform::qt
