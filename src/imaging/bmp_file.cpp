/*
 * Reads an uncompressed BMP into top-down RGB bytes, checking the headers against the file before
 * anything is allocated. A Reading wrapper sends every read and forward skip through one counter,
 * bytesRead_. That counter lets Read tell whether the headers and colour table run past the pixel
 * offset. Read parses both headers and loads a palette for 1-, 4- and 8-bit files. It then
 * converts each bottom-up file row into its mirrored output row.
 */
#include "imaging/bmp_file.h"

#include <array>
#include <new>

#include "imaging/dib_format.h"
#include "imaging/input_file.h"

namespace vemaris {
namespace {

// Adds to the shared counter only the bytes the file position actually moved, so a short read
// counts what arrived. skipTo refuses to go backwards and counts a skip as consumed.
struct Reading {
    InputFile& file;
    std::uint64_t& count;
    bool read(void* out, std::size_t n) {
        const std::uint64_t before = file.position();
        const bool ok = file.read(out, n);
        count += file.position() - before;
        return ok;
    }
    bool skipTo(std::uint64_t offset) {
        if (offset < file.position()) return false;
        count += offset - file.position();
        return file.seek(offset);
    }
};

} // namespace

std::optional<std::vector<std::uint8_t>> CBmpFile::Read(const std::string& path, int& width, int& height) {
    width = height = 0;
    bytesRead_ = 0;
    status_.clear();

    InputFile file(path);
    if (!file.isOpen()) return std::nullopt;
    Reading in{file, bytesRead_};

    std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize> headers{};
    if (!in.read(headers.data(), headers.size())) return std::nullopt;
    const BitmapFileHeader fh = LoadFileHeader(headers.data());
    const BitmapInfoHeader h = LoadInfoHeader(headers.data() + kFileHeaderSize);
    if (fh.type != kBmpType || h.compression != 0) return std::nullopt;

    // Check what the headers claim against the file itself before anything is allocated.
    const int bits = h.bitCount;
    // The pixel count is capped in 64 bits before the stride and image size are derived from it.
    if (h.size < kInfoHeaderSize || h.width <= 0 || h.height <= 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24) ||
        std::int64_t{h.width} * h.height > kMaxPixels)
        return std::nullopt;
    const std::uint64_t stride = static_cast<std::uint64_t>(DibStride(h.width, bits));
    const std::uint64_t imageBytes = stride * static_cast<std::uint64_t>(h.height);

    std::array<Rgbq, 256> table{};  // indexes past the file's table give black
    if (bits <= 8) {
        // A clrUsed of 0 means the full table for the depth: 2, 16 or 256 entries.
        const std::uint32_t colours = h.clrUsed != 0 ? h.clrUsed : (1u << bits);
        if (colours > table.size()) return std::nullopt;
        // A longer (newer) information header is skipped; the table follows it.
        if (!in.skipTo(kFileHeaderSize + std::uint64_t{h.size})) return std::nullopt;
        std::array<std::uint8_t, 4 * 256> raw{};
        if (!in.read(raw.data(), 4 * colours)) return std::nullopt;
        for (std::uint32_t i = 0; i < colours; ++i)
            table[i] = Rgbq{raw[4 * i], raw[4 * i + 1], raw[4 * i + 2], raw[4 * i + 3]};
    }
    // The pixels must start at or after everything read so far and fit whole inside the file. For
    // example, offBits 54 with imageBytes 100 needs a file of at least 154 bytes.
    if (bytesRead_ > fh.offBits || fh.offBits + imageBytes > file.size() || !in.skipTo(fh.offBits))
        return std::nullopt;

    width = h.width;
    height = h.height;
    const std::size_t outStride = static_cast<std::size_t>(h.width) * 3;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> row;
    try {
        rgb.resize(outStride * static_cast<std::size_t>(h.height));
        row.resize(static_cast<std::size_t>(stride));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }

    for (int fileRow = 0; fileRow < h.height; ++fileRow) {
        if (!in.read(row.data(), row.size())) return std::nullopt;
        // File rows are stored bottom-up, so file row 0 fills the last output row.
        std::uint8_t* out = rgb.data() + outStride * static_cast<std::size_t>(h.height - 1 - fileRow);
        if (bits == 24) {
            for (int x = 0; x < h.width; ++x, out += 3) {
                const std::uint8_t* p = row.data() + 3 * static_cast<std::size_t>(x);
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            }
        } else {
            const int perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int x = 0; x < h.width; ++x, out += 3) {
                const unsigned byte = row[static_cast<std::size_t>(x / perByte)];
                // Pixels are packed from the high bits. With 4 bits, x = 3 reads byte 1 shifted
                // right by 8 - 4*2 = 0, which is its low nibble.
                const Rgbq& c = table[(byte >> (8 - bits * (x % perByte + 1))) & mask];
                out[0] = c.red;
                out[1] = c.green;
                out[2] = c.blue;
            }
        }
    }
    status_ = "OK";
    return rgb;
}

} // namespace vemaris
