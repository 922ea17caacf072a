#pragma once
#include <string>
#include <vector>

#include "platform/text.h"

namespace vemaris::platform::fake {

// Every character is a cell of `cellWidth` x |font.lfHeight| (or `cellHeight` when the height
// is 0); draw() fills the cells of the text with the text colour (and the box with the back
// colour when opaque), so tests can see where and how the text landed.
class FakeText : public TextRenderer {
public:
    struct Drawn {
        LogFont font;
        std::string text;
        int x, y;
        std::uint32_t textColor, backColor;
        bool opaque;
    };
    int cellWidth = 8, cellHeight = 16;
    std::vector<Drawn> drawn;

    TextExtent measure(const LogFont& font, const std::string& text) override {
        int h = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
        return {cellWidth * static_cast<int>(text.size()), h ? h : cellHeight};
    }
    void draw(Picture& picture, const LogFont& font, const std::string& text, int x, int y,
              std::uint32_t textColor, std::uint32_t backColor, bool opaque) override {
        drawn.push_back({font, text, x, y, textColor, backColor, opaque});
        TextExtent e = measure(font, text);
        // 0x00BBGGRR to the picture's 0x00RRGGBB
        auto rgb = [](std::uint32_t c) {
            return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
        };
        for (int yy = y; yy < y + e.cy; ++yy)
            for (int xx = x; xx < x + e.cx; ++xx) {
                if (xx < 0 || yy < 0 || xx >= picture.width() || yy >= picture.height()) continue;
                // The glyph is the cell's left half; the rest is background.
                bool ink = ((xx - x) % cellWidth) < cellWidth / 2;
                if (ink)
                    picture.setPixel(xx, yy, rgb(textColor));
                else if (opaque)
                    picture.setPixel(xx, yy, rgb(backColor));
            }
    }
};

} // namespace vemaris::platform::fake
