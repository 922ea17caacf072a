#pragma once
// The primary screen: its size and its pixels as they are shown, overlapping windows included.
#include <vector>

#include "imaging/picture.h"
#include "platform/geometry.h"

namespace vemaris::platform {

// Why a desktop service gave no picture (Wayland desktops hand out pictures only on request).
enum class GrabRefusal {
    None,         // a picture came, or the failure was the program's own (size, memory)
    Cancelled,    // the user said no
    Unavailable,  // no service offers pictures of the screen
    NoAnswer,     // the service did not answer in time
    Failed,       // the service answered with no usable picture
};

class Screen {
public:
    virtual ~Screen() = default;
    // The primary screen in screen coordinates (its top-left is usually 0,0).
    virtual Rect primaryRect() = 0;
    // Pixels of `area` (screen coordinates). The picture has the area's size; parts outside the
    // screen come back black. An empty area, one of more than kMaxPixels pixels, or one whose
    // memory cannot be had gives an empty picture.
    virtual Picture grab(const Rect& area) = 0;
    // Every monitor in screen coordinates, the primary first; one monitor unless the desktop
    // has several.
    virtual std::vector<Rect> monitors() { return {primaryRect()}; }
    // The same pixels as grab() into `out`, whose memory is used again when it fits, so a
    // program that keeps grabbing one area allocates nothing. `out` is empty where grab() would
    // give an empty picture.
    virtual void grabInto(const Rect& area, Picture& out) { out = grab(area); }

    // Why the last grab gave no picture, when a desktop service refused it.
    virtual GrabRefusal lastRefusal() const { return GrabRefusal::None; }
    // True on desktops that keep other programs' windows and the pointer from the program
    // (Wayland): the foreground window's rectangle and the cursor's image cannot be read there.
    virtual bool hidesWindows() const { return false; }
    // Whether the compositor pictures the active window itself (grabActiveWindow).
    virtual bool picturesActiveWindow() const { return false; }
    // The active window with its frame, the pointer drawn in when `withCursor`; an empty
    // picture, with lastRefusal() saying why, when none comes.
    virtual Picture grabActiveWindow(bool withCursor) {
        (void)withCursor;
        return Picture();
    }
};

} // namespace vemaris::platform
