#pragma once
// Writing a picture as a BMP file at one of the six depths, optionally handing the picture in
// the same reduced colours to the clipboard.
#include <cstdint>
#include <string>

#include "imaging/picture.h"

namespace vemaris {

namespace platform {
class Clipboard;
}

// Fills `out` (DibStride(width, bits) * height bytes) with the picture's rows at `bits`,
// bottom-up, padding bytes zero. `bits` must be one of the six depths.
void PackDibRows(const Picture& picture, int bits, std::uint8_t* out);

// Writes the BMP file (replacing an existing one). True when every byte was written. False,
// writing nothing, for an empty path or picture or a depth other than 1, 4, 8, 16, 24, 32; false
// when the file cannot be created or written, in which case no partial file is left behind.
// With `toClipboard` (and a valid depth and picture) the picture itself takes the colours of the
// file and is placed on the clipboard, whether or not the file could be written.
bool WriteDibFile(const std::string& path, Picture& picture, int bits, bool toClipboard,
                  platform::Clipboard* clipboard);

} // namespace vemaris
