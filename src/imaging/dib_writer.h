#pragma once
// Writing a picture as a BMP file at one of the six depths.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/picture.h"

namespace vemaris {

// Fills `out` (DibStride(width, bits) * height bytes) with the picture's rows at `bits`,
// bottom-up, padding bytes zero. `bits` must be one of the six depths.
void PackDibRows(const Picture& picture, int bits, std::uint8_t* out);

enum class DibWrite {
    Written,  // every byte is in the file
    Refused,  // an empty path or picture, or a depth other than 1, 4, 8, 16, 24, 32: nothing touched
    Failed,   // the file could not be created or written, or its buffer could not be had;
              // no partial file is left behind
};

// Writes the BMP file, replacing an existing one. The picture is not changed.
DibWrite WriteDibFile(const std::string& path, const Picture& picture, int bits);

// The text telling the user that the BMP file at `path` could not be written.
std::string DibCannotWriteMessage(const std::string& path);

// WriteDibFile for a program that writes picture after picture: the rows go out through one
// buffer of a few hundred kilobytes that the writer keeps, so a capture allocates nothing for
// its file. The files are the same, byte for byte, with the same outcomes.
class DibWriter {
public:
    DibWrite Write(const std::string& path, const Picture& picture, int bits);

private:
    std::vector<std::uint8_t> buffer_;
};

} // namespace vemaris
