#pragma once
// One line of text drawn into a picture with a LOGFONT-like font description.
#include <cstdint>
#include <string>

#include "imaging/picture.h"

namespace vemaris::platform {

// The fields of a Windows LOGFONT, face name in UTF-8.
struct TextFont {
    std::int32_t height = 0;  // > 0: cell height in pixels; < 0: character height; 0: default
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 400;  // 0 = default, 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::string faceName;
};

struct TextExtent {
    int cx = 0, cy = 0;
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // Width and height of `text` as one line.
    virtual TextExtent measure(const TextFont& font, const std::string& text) = 0;
    // Draws `text` with its top-left at (x, y), cut at the picture's edges. Colours are
    // 0x00BBGGRR. `opaque` fills the measured box with `backColor` first.
    virtual void draw(Picture& picture, const TextFont& font, const std::string& text, int x, int y,
                      std::uint32_t textColor, std::uint32_t backColor, bool opaque) = 0;
};

} // namespace vemaris::platform
