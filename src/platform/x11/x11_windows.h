#pragma once
#include "platform/windows.h"
#include "platform/x11/connection.h"

namespace vemaris::platform::x11 {

// Top-level windows through the window manager's EWMH properties.
class X11Windows : public Windows {
public:
    explicit X11Windows(std::shared_ptr<Connection> conn) : hold_(std::move(conn)), conn_(*hold_) {}
    WindowId foreground() override;
    bool outerRect(WindowId window, Rect& rect) override;
    std::vector<WindowId> zOrder() override;
    bool isVisible(WindowId window) override;
    bool isMinimised(WindowId window) override;
    std::string caption(WindowId window) override;
    WindowId parent(WindowId window) override;
    void raise(WindowId window) override;
    void activate(WindowId window) override;
    void restore(WindowId window) override;
    std::vector<WindowId> findByCaption(const std::string& caption) override;
    bool close(WindowId window) override;

private:
    bool exists(WindowId window);
    bool hasState(WindowId window, const char* state);
    std::shared_ptr<Connection> hold_;
    Connection& conn_;
};

// A top-level window's outer rectangle (frame included) in screen pixels; false when it is gone.
bool OuterRect(Connection& conn, WindowId window, Rect& rect);
// Asks for the client geometry that gives the outer rectangle `outer`; false while the window
// manager has not published the frame's extents.
bool PlaceOuterRect(Connection& conn, WindowId window, const Rect& outer);

} // namespace vemaris::platform::x11
