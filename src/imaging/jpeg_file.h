#pragma once
// JPEG output: RGB rows compressed with libjpeg, and the BMP-to-JPEG conversion of a capture.
#include <cstdint>
#include <span>
#include <string>

#include "imaging/picture.h"

namespace vemaris {

namespace platform {
class Messages;
}

// "%s" is the output path.
std::string JpegCannotOpenMessage(const std::string& path);

class JpegFile {
public:
    // `messages` may be null: then the open failure is not shown.
    explicit JpegFile(platform::Messages* messages) : messages_(messages) {}

    // Writes `rgb` (width * height * 3 bytes: red, green, blue, rows top-down) as a baseline JPEG
    // at `quality` (0..100; libjpeg takes 0 as 1). False for a missing or short buffer, a zero
    // size, an output that cannot be opened (shown as a message) or a library error (not shown;
    // the unfinished file is removed).
    bool Write(const std::string& path, std::span<const std::uint8_t> rgb, int width, int height,
               int quality);

    // Writes the picture's own pixels as a baseline JPEG, with the same results as Write.
    bool WritePicture(const std::string& path, const Picture& picture, int quality);

    // The library's text for the last failure; kept for debugging, never shown.
    const std::string& libraryMessage() const { return libraryMessage_; }

private:
    platform::Messages* messages_;
    std::string libraryMessage_;
};

// Reads a 1-, 4-, 8- or 24-bit BMP and writes it as JPEG. False when the BMP cannot be read or
// the JPEG cannot be written.
bool SaveBmpAsJpeg(const std::string& bmpPath, const std::string& jpegPath, int quality,
                   platform::Messages* messages);

} // namespace vemaris
