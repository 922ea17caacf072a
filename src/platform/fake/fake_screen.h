#pragma once
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace vemaris::platform::fake {

// A screen whose pixels are a function of the position (or one scripted picture), so a
// test can tell which screen point landed where.
class FakeScreen : public Screen {
public:
    Rect primary{0, 0, 1920, 1080};
    std::vector<Rect> others;  // further monitors
    bool onSomeMonitor(const Point& p) const {
        if (primary.contains(p)) return true;
        for (const Rect& m : others)
            if (m.contains(p)) return true;
        return false;
    }
    std::vector<Rect> grabs;  // every area asked for
    // Pixel colour at a screen point inside the screen; black outside.
    static std::uint32_t colourAt(int x, int y) {
        return (static_cast<std::uint32_t>(x) & 0xfff) | ((static_cast<std::uint32_t>(y) & 0xfff) << 12);
    }

    // A desktop that asks a service for its pictures: every grab refused with `refusal`
    // (None = grabs work); the compositor's active-window pictures, when it offers them.
    GrabRefusal refusal = GrabRefusal::None;
    bool hides = false;
    bool windowPictures = false;
    Picture activeWindow;              // what grabActiveWindow gives
    std::vector<bool> windowGrabs;     // the cursor flag of every active-window grab

    GrabRefusal lastRefusal() const override { return refusal; }
    bool hidesWindows() const override { return hides; }
    bool picturesActiveWindow() const override { return windowPictures; }
    Picture grabActiveWindow(bool withCursor) override {
        windowGrabs.push_back(withCursor);
        return refusal == GrabRefusal::None ? activeWindow.clone() : Picture();
    }

    Rect primaryRect() override { return primary; }
    std::vector<Rect> monitors() override {
        std::vector<Rect> all{primary};
        all.insert(all.end(), others.begin(), others.end());
        return all;
    }
    Picture grab(const Rect& area) override {
        grabs.push_back(area);
        if (refusal != GrabRefusal::None) return Picture();
        if (area.empty() || !PictureSizeAllowed(std::int64_t{area.right} - area.left,
                                                std::int64_t{area.bottom} - area.top))
            return Picture();
        Picture p(area.width(), area.height());
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const Point sp{area.left + x, area.top + y};
                p.setPixel(x, y, onSomeMonitor(sp) ? colourAt(sp.x, sp.y) : 0);
            }
        return p;
    }
};

} // namespace vemaris::platform::fake
