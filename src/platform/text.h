#pragma once
// One line of text drawn into a picture with a LOGFONT record.
#include <cstdint>
#include <string>

#include "imaging/picture.h"
#include "settings/log_font.h"

namespace vemaris::platform {

struct TextExtent {
    int cx = 0, cy = 0;
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // Width and height of `text` as one line.
    virtual TextExtent measure(const LogFont& font, const std::string& text) = 0;
    // Draws `text` with its top-left at (x, y), cut at the picture's edges. Colours are
    // 0x00BBGGRR. `opaque` fills the measured box with `backColor` first.
    virtual void draw(Picture& picture, const LogFont& font, const std::string& text, int x, int y,
                      std::uint32_t textColor, std::uint32_t backColor, bool opaque) = 0;
};

} // namespace vemaris::platform
