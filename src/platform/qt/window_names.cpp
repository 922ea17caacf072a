#include "platform/qt/window_names.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace vemaris::platform::qt {

namespace {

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
    auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* c = native ? native->connection() : nullptr) conn_ = std::make_unique<x11::Connection>(c, 0);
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
    const std::vector<std::uint32_t> leaders =
        conn_->cardinals(window, conn_->atom("WM_CLIENT_LEADER"), XCB_ATOM_WINDOW);
    if (leaders.empty() || leaders.front() == XCB_WINDOW_NONE) return;  // not yet told: the next window will tell
    const xcb_window_t leader = leaders.front();
    leaderDone_ = true;
    if (leader != window) clearName(leader);
}

void WindowNames::clearName(unsigned window) {
    xcb_connection_t* c = conn_->get();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, conn_->atom("_NET_WM_NAME"), conn_->atom("UTF8_STRING"), 8, 0,
                        nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
}

} // namespace vemaris::platform::qt
