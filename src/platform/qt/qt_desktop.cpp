/*
 * Builds the Desktop, creating each platform service and storing it in its slot: POSIX pieces for
 * system information, clock, files and the single-instance lock, X11 pieces for windows, cursor
 * and screen, and Qt and other desktop pieces for the rest.
 */
#include "platform/qt/qt_desktop.h"

#include "platform/qt/portal.h"
#include "platform/qt/qt_widgets.h"
#include "platform/qt/services.h"
#include "platform/qt/window_names.h"
#include "platform/x11/connection.h"
#include "platform/x11/posix.h"
#include "platform/x11/x11_cursor.h"
#include "platform/x11/x11_screen.h"
#include "platform/x11/x11_windows.h"

namespace vemaris::platform::qt {

Desktop makeDesktop(const DesktopOptions& o) {
    WindowNames::Install();
    // The X11 pieces share one connection of their own, apart from Qt's.
    auto conn = std::make_shared<x11::Connection>();
    Desktop d;
    d.sysinfo = std::make_unique<posix::PosixSystemInfo>();
    d.clock = std::make_unique<posix::SystemClock>();
    auto files = std::make_unique<posix::PosixFiles>();
    // The help folder defaults to VEMARIS_HELP in the executable's folder, e.g.
    // /opt/vemaris/bin/vemaris gives /opt/vemaris/bin/VEMARIS_HELP; it is worked out before files
    // is moved into the desktop.
    std::string help = o.helpFolder;
    if (help.empty()) {
        std::string exe = files->executablePath();
        help = exe.substr(0, exe.find_last_of('/')) + "/VEMARIS_HELP";
    }
    d.files = std::move(files);
    d.instance = std::make_unique<posix::FlockInstanceLock>();
    // In a Wayland session the pictures come from the portal, while the X11 screen on the same
    // connection still supplies the layout.
    if (o.session == SessionKind::Wayland)
        d.screen = std::make_unique<PortalScreen>(std::make_unique<x11::X11Screen>(conn));
    else
        d.screen = std::make_unique<x11::X11Screen>(conn);
    d.windows = std::make_unique<x11::X11Windows>(conn);
    d.cursor = std::make_unique<x11::X11Cursor>(conn);
    d.messages = std::make_unique<QtMessages>(o.mainWindow);
    d.clipboard = std::make_unique<QtClipboard>();
    d.dialogs = std::make_unique<QtDialogs>(o.mainWindow);
    d.text = std::make_unique<QtText>();
    d.timers = std::make_unique<QtTimers>();
    // The notification service shares the connection too, for its client messages.
    d.notify = std::make_unique<QtNotify>(conn, o.mainWindow);
    d.tray = std::make_unique<QtTray>(o.trayIcons);
    d.shell = std::make_unique<GioShell>();
    d.sound = std::make_unique<CanberraSound>();
    d.help = std::make_unique<GioHelp>(help);
    d.automation = std::make_unique<DBusAutomation>();
    d.printers = std::make_unique<QtPrinters>(o.mainWindow);
    return d;
}

} // namespace vemaris::platform::qt
