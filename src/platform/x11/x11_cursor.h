#pragma once
#include "platform/cursor.h"
#include "platform/notify.h"
#include "platform/windows.h"
#include "platform/x11/connection.h"

namespace vemaris::platform::x11 {

// The pointer's position on the root window, in the screen's pixels ({0, 0} without a server).
Point PointerPosition(Connection& conn);

// Pointer position from the server, image from XFixes.
class X11Cursor : public Cursor {
public:
    explicit X11Cursor(std::shared_ptr<Connection> conn);
    Point position() override;
    bool image(CursorImage& out) override;

private:
    std::shared_ptr<Connection> hold_;
    Connection& conn_;
    bool xfixes_ = false;
};

// Sends the ClientMessage `message` ("vemaris_msg" unless named) to `target` (data[0] = wParam,
// data[1] = lParam).
bool postNotification(Connection& conn, WindowId target, std::uint32_t wParam, std::uint32_t lParam,
                      const char* message = kNotifyMessageName);

} // namespace vemaris::platform::x11
