#pragma once
// The primary screen: its size and its pixels as they are shown, overlapping windows included.
#include "imaging/picture.h"
#include "platform/geometry.h"

namespace vemaris::platform {

class Screen {
public:
    virtual ~Screen() = default;
    // The primary screen in screen coordinates (its top-left is usually 0,0).
    virtual Rect primaryRect() = 0;
    // Pixels of `area` (screen coordinates). The picture has the area's size; parts outside the
    // screen come back black. An empty area, one of more than kMaxPixels pixels, or one whose
    // memory cannot be had gives an empty picture.
    virtual Picture grab(const Rect& area) = 0;
};

} // namespace vemaris::platform
