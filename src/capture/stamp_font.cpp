#include "capture/stamp_font.h"

namespace vemaris {

platform::TextFont ToTextFont(const LogFont& f) {
    platform::TextFont t;
    t.height = f.lfHeight;
    t.width = f.lfWidth;
    t.escapement = f.lfEscapement;
    t.orientation = f.lfOrientation;
    t.weight = f.lfWeight;
    t.italic = f.lfItalic != 0;
    t.underline = f.lfUnderline != 0;
    t.strikeOut = f.lfStrikeOut != 0;
    t.charSet = f.lfCharSet;
    t.outPrecision = f.lfOutPrecision;
    t.clipPrecision = f.lfClipPrecision;
    t.quality = f.lfQuality;
    t.pitchAndFamily = f.lfPitchAndFamily;
    t.faceName = f.lfFaceName;
    return t;
}

LogFont ToLogFont(const platform::TextFont& t) {
    LogFont f;
    f.lfHeight = t.height;
    f.lfWidth = t.width;
    f.lfEscapement = t.escapement;
    f.lfOrientation = t.orientation;
    f.lfWeight = t.weight;
    f.lfItalic = t.italic ? 1 : 0;
    f.lfUnderline = t.underline ? 1 : 0;
    f.lfStrikeOut = t.strikeOut ? 1 : 0;
    f.lfCharSet = t.charSet;
    f.lfOutPrecision = t.outPrecision;
    f.lfClipPrecision = t.clipPrecision;
    f.lfQuality = t.quality;
    f.lfPitchAndFamily = t.pitchAndFamily;
    f.lfFaceName = t.faceName;
    return f;
}

} // namespace vemaris
