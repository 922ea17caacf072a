#pragma once
// Plain screen geometry shared by the platform interfaces. Rectangles are left, top, right,
// bottom in screen pixels; right and bottom are exclusive, as PtInRect treats them.
namespace vemaris::platform {

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace vemaris::platform
