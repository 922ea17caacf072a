/*
 * Converts between the BMP header structs and their little-endian bytes at fixed offsets, and
 * unpacks a loaded DIB into a top-down picture of B, G, R, 0 pixels. The Load and Store functions
 * mirror each other, and signed fields pass through uint32 casts, so a negative height or
 * resolution survives a round trip unchanged. DibToPicture checks the view before allocating,
 * builds a packed colour lookup, then fills picture rows from the last stored row to the first.
 */
#include "imaging/dib_format.h"

#include <algorithm>
#include <new>

#include "imaging/byte_order.h"

namespace vemaris {

bool IsDibDepth(int bits) {
    return std::find(kDibDepths.begin(), kDibDepths.end(), bits) != kDibDepths.end();
}

// The fields land at offsets 0 to 13, so out needs room for the full 14 bytes.
void StoreFileHeader(const BitmapFileHeader& h, std::uint8_t* out) {
    le::put16(out + 0, h.type);
    le::put32(out + 2, h.size);
    le::put16(out + 6, h.reserved1);
    le::put16(out + 8, h.reserved2);
    le::put32(out + 10, h.offBits);
}

void StoreInfoHeader(const BitmapInfoHeader& h, std::uint8_t* out) {
    le::put32(out + 0, h.size);
    le::put32(out + 4, static_cast<std::uint32_t>(h.width));
    le::put32(out + 8, static_cast<std::uint32_t>(h.height));
    le::put16(out + 12, h.planes);
    le::put16(out + 14, h.bitCount);
    le::put32(out + 16, h.compression);
    le::put32(out + 20, h.sizeImage);
    le::put32(out + 24, static_cast<std::uint32_t>(h.xPelsPerMeter));
    le::put32(out + 28, static_cast<std::uint32_t>(h.yPelsPerMeter));
    le::put32(out + 32, h.clrUsed);
    le::put32(out + 36, h.clrImportant);
}

BitmapFileHeader LoadFileHeader(const std::uint8_t* in) {
    BitmapFileHeader h;
    h.type = le::get16(in + 0);
    h.size = le::get32(in + 2);
    h.reserved1 = le::get16(in + 6);
    h.reserved2 = le::get16(in + 8);
    h.offBits = le::get32(in + 10);
    return h;
}

BitmapInfoHeader LoadInfoHeader(const std::uint8_t* in) {
    BitmapInfoHeader h;
    h.size = le::get32(in + 0);
    h.width = static_cast<std::int32_t>(le::get32(in + 4));
    h.height = static_cast<std::int32_t>(le::get32(in + 8));
    h.planes = le::get16(in + 12);
    h.bitCount = le::get16(in + 14);
    h.compression = le::get32(in + 16);
    h.sizeImage = le::get32(in + 20);
    h.xPelsPerMeter = static_cast<std::int32_t>(le::get32(in + 24));
    h.yPelsPerMeter = static_cast<std::int32_t>(le::get32(in + 28));
    h.clrUsed = le::get32(in + 32);
    h.clrImportant = le::get32(in + 36);
    return h;
}

Picture DibToPicture(const DibView& dib) {
    // Width times height is checked in 64 bits against kMaxPixels before the stride product below,
    // which keeps stride * height from wrapping.
    if (!IsDibDepth(dib.bitCount) || dib.width <= 0 || dib.height <= 0 ||
        std::int64_t{dib.width} * dib.height > kMaxPixels)
        return {};
    const std::int64_t stride = DibStride(dib.width, dib.bitCount);
    if (static_cast<std::int64_t>(dib.bits.size()) < stride * dib.height) return {};

    // Entries are packed as blue | green << 8 | red << 16, the same form the 16-, 24- and 32-bit
    // paths build, so one store sequence below serves every depth.
    std::array<std::uint32_t, 256> table{};  // missing entries stay black
    const std::size_t n = std::min<std::size_t>(dib.colours.size(), table.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Rgbq& c = dib.colours[i];
        table[i] = c.blue | (static_cast<std::uint32_t>(c.green) << 8) |
                   (static_cast<std::uint32_t>(c.red) << 16);
    }

    Picture picture;
    try {
        picture = Picture(dib.width, dib.height);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const int bits = dib.bitCount;
    for (int y = 0; y < dib.height; ++y) {
        const std::uint8_t* src =
            dib.bits.data() + static_cast<std::size_t>(stride) * static_cast<std::size_t>(dib.height - 1 - y);
        std::uint8_t* dst = picture.row(y);
        for (int x = 0; x < dib.width; ++x, dst += 4) {
            std::uint32_t rgb = 0;
            if (bits <= 8) {
                // Indexed pixels are packed from the high bits down. For 4 bits perByte is 2; x =
                // 3 reads src[1] with shift 8 - 4 * 2 = 0 (the low nibble), and x = 2 reads the
                // same byte with shift 4. At 1 bit, x = 0 takes bit 7.
                const int perByte = 8 / bits;
                const unsigned byte = src[x / perByte];
                const int shift = 8 - bits * (x % perByte + 1);
                rgb = table[(byte >> shift) & ((1u << bits) - 1)];
            } else if (bits == 16) {
                // 5-5-5 with blue in the low five bits; bit 15 is ignored. Each channel is
                // widened, so 16 becomes 132.
                const unsigned v = le::get16(src + 2 * x);
                rgb = Widen5(v & 31) | (static_cast<std::uint32_t>(Widen5((v >> 5) & 31)) << 8) |
                      (static_cast<std::uint32_t>(Widen5((v >> 10) & 31)) << 16);
            } else {
                // 24 and 32 bits both take B, G, R from the first three bytes; the fourth byte of
                // a 32-bit pixel is dropped.
                const std::uint8_t* p = src + static_cast<std::size_t>(x) * (bits / 8);
                rgb = p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
            }
            dst[0] = static_cast<std::uint8_t>(rgb);
            dst[1] = static_cast<std::uint8_t>(rgb >> 8);
            dst[2] = static_cast<std::uint8_t>(rgb >> 16);
            dst[3] = 0;
        }
    }
    return picture;
}

} // namespace vemaris
