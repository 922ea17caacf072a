#pragma once
// Screen geometry: the settings' rectangles and the platform's share this one type. Rectangles
// are left, top, right, bottom in screen pixels; right and bottom are exclusive, as PtInRect
// treats them.
#include <cstdint>

namespace vemaris {

struct Point {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace vemaris
