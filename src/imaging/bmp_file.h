#pragma once
// A second BMP reader: a 1-, 4-, 8- or 24-bit uncompressed BMP file into RGB rows. The program
// itself no longer reads with it (captures go to JPEG from the picture in memory); it feeds
// SaveBmpAsJpeg and is the independent reading that the tests and the fuzzer hold the writer
// against.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vemaris {

class CBmpFile {
public:
    // Returns width * height * 3 bytes: red, green, blue per pixel, rows top-down, no padding;
    // nothing when the file cannot be read or is not a BMP this reader takes. width and height
    // are 0 until the headers have been read and accepted.
    std::optional<std::vector<std::uint8_t>> Read(const std::string& path, int& width, int& height);

    // Bytes read from the last file, and "OK" after a successful read.
    std::uint64_t bytesRead() const { return bytesRead_; }
    const std::string& status() const { return status_; }

private:
    std::uint64_t bytesRead_ = 0;
    std::string status_;
};

} // namespace vemaris
