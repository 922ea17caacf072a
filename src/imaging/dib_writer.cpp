#include "imaging/dib_writer.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "fsys/file_write.h"
#include "imaging/byte_order.h"
#include "imaging/colour_tables.h"
#include "imaging/dib_format.h"

namespace vemaris {
namespace {

// The lookup key of one B, G, R, X pixel, taken from a single 32-bit load: the same value as
// NearestIndexKey(red, green, blue).
inline std::size_t PixelKey(const std::uint8_t* p) {
    const std::uint32_t v = le::get32(p);
    return ((v >> 6) & 0x3F000u) | ((v >> 4) & 0xFC0u) | ((v >> 2) & 0x3Fu);
}

// Packs `perByte` table indexes into each byte, first pixel in the high bits.
template <int Bits>
void PackIndexed(const std::uint8_t* src, int width, const std::uint8_t* lut, std::uint8_t* dst) {
    constexpr int perByte = 8 / Bits;
    int x = 0;
    for (; x + perByte <= width; x += perByte, src += 4 * perByte) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k) byte = (byte << Bits) | lut[PixelKey(src + 4 * k)];
        *dst++ = static_cast<std::uint8_t>(byte);
    }
    if (x < width) {
        unsigned byte = 0;
        int k = 0;
        for (; x < width; ++x, ++k, src += 4) byte = (byte << Bits) | lut[PixelKey(src)];
        *dst = static_cast<std::uint8_t>(byte << (Bits * (perByte - k)));
    }
}

void PackRow(const std::uint8_t* src, int width, int bits, const std::uint8_t* lut, std::uint8_t* dst) {
    switch (bits) {
    case 1: PackIndexed<1>(src, width, lut, dst); break;
    case 4: PackIndexed<4>(src, width, lut, dst); break;
    case 8: PackIndexed<8>(src, width, lut, dst); break;
    case 16:
        for (int x = 0; x < width; ++x, src += 4, dst += 2) {
            const unsigned v = ((src[2] >> 3u) << 10) | ((src[1] >> 3u) << 5) | (src[0] >> 3u);
            dst[0] = static_cast<std::uint8_t>(v);
            dst[1] = static_cast<std::uint8_t>(v >> 8);
        }
        break;
    case 24:
        for (int x = 0; x < width; ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
        break;
    case 32:
        for (int x = 0; x < width; ++x, src += 4, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 0;
        }
        break;
    default: break;
    }
}

// Rows go to the file in pieces of about this size: few enough calls to write that they cost
// nothing, small enough that a piece is still in the cache when it is written.
constexpr std::size_t kPieceBytes = std::size_t{256} * 1024;

// Packs `count` rows as they are stored in the file, from the file's row `first` on (the
// bottom row of the picture is the file's first), padding bytes zero.
void PackFileRows(const Picture& picture, int bits, const std::uint8_t* lut, int first, int count,
                  std::uint8_t* out) {
    const int width = picture.width();
    const auto stride = static_cast<std::size_t>(DibStride(width, bits));
    const std::size_t used = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
    for (int f = first; f < first + count; ++f, out += stride) {
        PackRow(picture.row(picture.height() - 1 - f), width, bits, lut, out);
        std::memset(out + used, 0, stride - used);
    }
}

} // namespace

void PackDibRows(const Picture& picture, int bits, std::uint8_t* out) {
    PackFileRows(picture, bits, NearestIndexTable(bits), 0, picture.height(), out);
}

DibWrite WriteDibFile(const std::string& path, const Picture& picture, int bits) {
    return DibWriter().Write(path, picture, bits);
}

std::string DibCannotWriteMessage(const std::string& path) {
    return "ファイル '" + path + "' に書き込めません。";
}

DibWrite DibWriter::Write(const std::string& path, const Picture& picture, int bits) {
    if (path.empty() || picture.empty() || !IsDibDepth(bits)) return DibWrite::Refused;

    const std::span<const Rgbq> table = StandardColourTable(bits);
    const std::size_t tableBytes = table.size() * 4;
    const std::size_t headerBytes = kFileHeaderSize + kInfoHeaderSize + tableBytes;
    const auto stride = static_cast<std::size_t>(DibStride(picture.width(), bits));
    const auto height = static_cast<std::size_t>(picture.height());
    const std::uint64_t fileBytes = headerBytes + std::uint64_t{stride} * height;
    if (fileBytes > std::numeric_limits<std::uint32_t>::max()) return DibWrite::Failed;

    // The headers and the first rows go out together; then piece after piece of rows.
    const std::size_t pieceRows = std::min(height, std::max<std::size_t>(1, kPieceBytes / stride));
    const std::size_t bufferBytes = headerBytes + pieceRows * stride;
    try {
        // Kept from file to file; given back only after a picture far wider than the usual.
        if (buffer_.size() < bufferBytes || buffer_.size() > 4 * std::max(bufferBytes, kPieceBytes))
            buffer_ = std::vector<std::uint8_t>(bufferBytes);
    } catch (const std::bad_alloc&) {
        return DibWrite::Failed;  // as a full disk would: the capture goes on without the file
    }
    std::uint8_t* const buffer = buffer_.data();
    BitmapFileHeader fh;
    fh.size = static_cast<std::uint32_t>(fileBytes);
    fh.offBits = static_cast<std::uint32_t>(headerBytes);
    StoreFileHeader(fh, buffer);
    BitmapInfoHeader ih;
    ih.width = picture.width();
    ih.height = picture.height();
    ih.bitCount = static_cast<std::uint16_t>(bits);
    StoreInfoHeader(ih, buffer + kFileHeaderSize);
    std::uint8_t* t = buffer + kFileHeaderSize + kInfoHeaderSize;
    for (const Rgbq& c : table) {
        *t++ = c.blue;
        *t++ = c.green;
        *t++ = c.red;
        *t++ = 0;
    }

    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return DibWrite::Failed;
    const std::uint8_t* lut = NearestIndexTable(bits);
    bool ok = true;
    std::size_t filled = headerBytes;
    for (std::size_t row = 0; ok && row < height;) {
        const std::size_t rows = std::min((bufferBytes - filled) / stride, height - row);
        PackFileRows(picture, bits, lut, static_cast<int>(row), static_cast<int>(rows), buffer + filled);
        ok = fsys::WriteAll(fd, buffer, filled + rows * stride);
        row += rows;
        filled = 0;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (::close(fd) != 0) ok = false;
    // A cut-off picture file is worse than none: later steps would print or show it.
    if (!ok && regular) ::unlink(path.c_str());
    return ok ? DibWrite::Written : DibWrite::Failed;
}

} // namespace vemaris
