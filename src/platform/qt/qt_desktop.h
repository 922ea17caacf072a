#pragma once
// The one place that picks the real platform implementations at start-up.
#include <QIcon>
#include <functional>
#include <string>

#include "platform/desktop.h"
#include "platform/session.h"

class QWidget;

namespace vemaris::platform::qt {

struct DesktopOptions {
    // The hidden main window, asked for each time it is needed, since it is made after the
    // platform: owner of dialogs and message boxes while no modal window is open, and the
    // window the registered notification is addressed to. May be empty or answer null
    // (tests, tools, the time before the window exists).
    std::function<QWidget*()> mainWindow;
    // Icon resource number (128, 134, 138, ...) to the tray's icon.
    std::function<QIcon(int)> trayIcons;
    // Folder of the help pages; "" = "VEMARIS_HELP" beside the executable.
    std::string helpFolder;
    // Wayland: the screen's pictures come from the desktop's services.
    SessionKind session = SessionKind::X11;
};

// Needs a QApplication. X11 pieces answer emptily when no X display is reachable.
Desktop makeDesktop(const DesktopOptions& options);

} // namespace vemaris::platform::qt
