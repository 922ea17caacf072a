#pragma once
// The font of the text stamp, as the settings file stores it and as the text and font-dialog
// interfaces take it, so no copy between two shapes of it is needed.
#include <cstdint>
#include <string>

namespace vemaris {

// The Windows LOGFONTA record as the settings file stores it (60 bytes). The face name is
// kept as UTF-8 here; the file holds it as at most 31 bytes of CP932 plus a terminator.
struct LogFont {
    std::int32_t lfHeight = 16;  // > 0: cell height in pixels; < 0: character height; 0: default
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 400;  // 0 = default, 400 normal, 700 bold
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 1;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 2;
    std::uint8_t lfPitchAndFamily = 0;
    std::string lfFaceName = "ＭＳ ゴシック";
    bool operator==(const LogFont&) const = default;
};

}  // namespace vemaris
