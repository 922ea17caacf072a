#pragma once
// The uncompressed Windows BMP layout every picture file of the program uses: a 14-byte file
// header, a 40-byte information header, an optional colour table, then rows stored bottom-up and
// padded to four bytes. All numbers are little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/picture.h"

namespace vemaris {

inline constexpr std::uint16_t kBmpType = 0x4D42;  // "BM"
inline constexpr int kFileHeaderSize = 14;
inline constexpr int kInfoHeaderSize = 40;
inline constexpr int kCoreHeaderSize = 12;  // the old OS/2 header nobody here reads
inline constexpr int kLargestInfoHeaderSize = 124;  // BITMAPV5HEADER

// Depths the writer produces.
inline constexpr std::array<int, 6> kDibDepths = {1, 4, 8, 16, 24, 32};
bool IsDibDepth(int bits);

// Bytes per stored row: ceil(width * bits / 32) * 4. Computed in 64 bits so no header can make
// it wrap.
constexpr std::int64_t DibStride(std::int64_t width, int bits) {
    return ((width * bits + 31) / 32) * 4;
}

// Number of colour table entries written for a depth: 2^bits up to 8 bits, none above.
constexpr int DibTableEntries(int bits) { return bits <= 8 ? 1 << bits : 0; }

// A 5-bit channel of a 16-bit pixel widened to 8 bits by repeating its top bits, so 31 gives 255.
constexpr std::uint8_t Widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }

// One colour table entry as stored in the file.
struct Rgbq {
    std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    friend bool operator==(const Rgbq&, const Rgbq&) = default;
};

struct BitmapFileHeader {
    std::uint16_t type = kBmpType;
    std::uint32_t size = 0;
    std::uint16_t reserved1 = 0, reserved2 = 0;
    std::uint32_t offBits = 0;
};

struct BitmapInfoHeader {
    std::uint32_t size = kInfoHeaderSize;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;  // BI_RGB
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0, clrImportant = 0;
};

void StoreFileHeader(const BitmapFileHeader& h, std::uint8_t* out);   // 14 bytes
void StoreInfoHeader(const BitmapInfoHeader& h, std::uint8_t* out);   // 40 bytes
BitmapFileHeader LoadFileHeader(const std::uint8_t* in);
BitmapInfoHeader LoadInfoHeader(const std::uint8_t* in);

// A loaded DIB seen from outside: uncompressed rows, bottom-up, at one of the six depths.
struct DibView {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::span<const Rgbq> colours;     // the colour table (may be shorter than 2^bits)
    std::span<const std::uint8_t> bits;  // at least DibStride(width, bitCount) * height bytes
};

// Unpacks a DIB into the screen's own pixel form, top-down. Indexes beyond the colour table give
// black. An unusable view (bad depth, too few bytes, more than kMaxPixels) or a picture memory
// cannot hold gives an empty picture.
Picture DibToPicture(const DibView& dib);

} // namespace vemaris
