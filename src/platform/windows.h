#pragma once
// Top-level windows of the desktop: the foreground window, the stacking order and the few
// properties the capture and the single-instance search look at.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace vemaris::platform {

using WindowId = std::uint32_t;  // the X window id; 0 = none
constexpr WindowId kNoWindow = 0;

class Windows {
public:
    virtual ~Windows() = default;
    virtual WindowId foreground() = 0;
    // Outer rectangle, frame and title bar included, in screen coordinates; false when the
    // window is gone.
    virtual bool outerRect(WindowId window, Rect& rect) = 0;
    // Managed top-level windows from the top of the stacking order downwards.
    virtual std::vector<WindowId> zOrder() = 0;
    virtual bool isVisible(WindowId window) = 0;
    virtual bool isMinimised(WindowId window) = 0;
    virtual std::string caption(WindowId window) = 0;  // UTF-8, "" when none
    virtual WindowId parent(WindowId window) = 0;       // owner/transient-for, kNoWindow if none
    // Top of the stacking order without moving or sizing it.
    virtual void raise(WindowId window) = 0;
    // Make it the foreground (active) window.
    virtual void activate(WindowId window) = 0;
    // Un-minimise and map it.
    virtual void restore(WindowId window) = 0;
    // Top-level windows whose caption equals `caption` byte for byte, hidden ones included,
    // top of the stacking order first.
    virtual std::vector<WindowId> findByCaption(const std::string& caption) = 0;
    // Ask the window to close (the window-manager delete request); false when it is gone.
    virtual bool close(WindowId window) = 0;
};

} // namespace vemaris::platform
