#pragma once
// The mouse pointer: where it is and what it looks like, and the blend of its image into a
// picture (plain arithmetic, so the core can do it without the desktop).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/picture.h"
#include "platform/geometry.h"

namespace vemaris::platform {

struct CursorImage {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;
    std::vector<std::uint32_t> argb;  // premultiplied 0xAARRGGBB, rows top-down, width*height
    bool empty() const {
        return width <= 0 || height <= 0 ||
               argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
};

class Cursor {
public:
    virtual ~Cursor() = default;
    virtual Point position() = 0;
    // The pointer's current image; false when none can be read.
    virtual bool image(CursorImage& out) = 0;
};

// Blends the cursor so that its top-left lands at (x, y) of the picture; clipped to the picture.
inline void blendCursor(Picture& picture, const CursorImage& cursor, int x, int y) {
    if (cursor.empty() || picture.empty()) return;
    const int x0 = std::max(0, -x), y0 = std::max(0, -y);
    const int x1 = std::min(cursor.width, picture.width() - x);
    const int y1 = std::min(cursor.height, picture.height() - y);
    for (int cy = y0; cy < y1; ++cy) {
        std::uint8_t* dst = picture.row(y + cy) + static_cast<std::size_t>(x + x0) * 4u;
        const std::uint32_t* src =
            cursor.argb.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(cursor.width);
        for (int cx = x0; cx < x1; ++cx, dst += 4) {
            const std::uint32_t s = src[cx];
            const std::uint32_t a = s >> 24, inv = 255 - a;
            // Premultiplied source over opaque destination, rounded.
            auto mix = [inv](std::uint32_t sc, std::uint8_t dc) {
                return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, sc + (dc * inv + 127) / 255));
            };
            dst[0] = mix(s & 0xff, dst[0]);
            dst[1] = mix((s >> 8) & 0xff, dst[1]);
            dst[2] = mix((s >> 16) & 0xff, dst[2]);
        }
    }
}

} // namespace vemaris::platform
