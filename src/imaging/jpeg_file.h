#pragma once
// JPEG output: a picture or RGB rows compressed with libjpeg, and a BMP-to-JPEG conversion that
// the tests use to hold the capture's JPEG (made from the picture in memory) against its BMP.
#include <cstdint>
#include <span>
#include <string>

#include "imaging/picture.h"

namespace vemaris {

// The text telling the user that `path` cannot be created.
std::string JpegCannotOpenMessage(const std::string& path);

enum class JpegWrite {
    Written,
    Refused,       // nothing to write: no pixels, a zero size, a short buffer or an unreadable BMP
    CannotOpen,    // the output file cannot be created; callers tell the user (JpegCannotOpenMessage)
    LibraryError,  // compression failed; the unfinished file is removed, and nothing is shown
};

class JpegFile {
public:
    // Writes `rgb` (width * height * 3 bytes: red, green, blue, rows top-down) as a baseline JPEG
    // at `quality` (0..100; libjpeg takes 0 as 1).
    JpegWrite Write(const std::string& path, std::span<const std::uint8_t> rgb, int width, int height,
                    int quality);

    // Writes the picture's own pixels as a baseline JPEG, with the same outcomes as Write.
    JpegWrite WritePicture(const std::string& path, const Picture& picture, int quality);

    // The library's text for the last failure; kept for debugging, never shown.
    const std::string& libraryMessage() const { return libraryMessage_; }

private:
    std::string libraryMessage_;
};

// Reads a 1-, 4-, 8- or 24-bit BMP and writes it as JPEG; Refused when the BMP cannot be read.
JpegWrite SaveBmpAsJpeg(const std::string& bmpPath, const std::string& jpegPath, int quality);

} // namespace vemaris
