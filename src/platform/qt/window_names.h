#pragma once
// "Vemaris" names the main window alone: another copy, Vemclean and window tools find the
// program by the first top-level window of that caption. Qt gives that name to more windows:
// its client-leader window (1x1, never mapped, no close protocol) takes the application's
// name, and so does the title of any window whose caption is empty (the region window's).
#include <QObject>

#include <memory>

#include "platform/x11/connection.h"

namespace vemaris::platform::qt {

// Watches the program's windows and gives the X names back to their own captions: the client
// leader is left without a name, a window with an empty caption has an empty name. Does nothing
// without an X display. One per program, made by Install().
class WindowNames : public QObject {
public:
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowNames();
    void unnameLeaderOf(unsigned window);
    void clearName(unsigned window);

    // Qt's own xcb connection, borrowed, so the names follow Qt's requests in order.
    std::unique_ptr<x11::Connection> conn_;
    bool leaderDone_ = false;
};

} // namespace vemaris::platform::qt
