/*
 * Loads an uncompressed BMP file into one in-memory block and draws it through a DibTarget.
 * LoadBlock checks the headers against the file's real size before allocating, then reads the
 * information header, colour table and pixel rows into the block. Load copies the table out and,
 * on a palette device, builds a logical palette; view() presents the block as a DibView, and Draw
 * converts it to a picture on each call, selecting the palette around the stretch.
 */
#include "imaging/dib_picture.h"

#include <array>
#include <limits>
#include <new>

#include "imaging/byte_order.h"
#include "imaging/input_file.h"

namespace vemaris {

const char* const kDibLoadCaption = "エラー";

// Only Open puts the path into its text; None gives an empty string, as does any value outside the
// enumerators.
std::string DibLoadMessage(DibLoadError error, const std::string& path) {
    switch (error) {
    case DibLoadError::None: return {};
    case DibLoadError::Open: return "ファイル '" + path + "' を開けません。";
    case DibLoadError::FileHeader: return "ファイルヘッダーが読めません。";
    case DibLoadError::NotBmp: return "このファイルはBMPファイルではありません。";
    case DibLoadError::InfoHeader: return "BMPINFOヘッダーが読めません。";
    case DibLoadError::Unsupported: return "この形式は扱えません。";
    case DibLoadError::TooLarge: return "ファイルが大きすぎます。";
    case DibLoadError::ReadError: return "読み込みエラーが発生しました。";
    }
    return {};
}

CDibPicture::CDibPicture(DibTarget& target) : target_(target) {}

bool CDibPicture::Load(const std::string& path) {
    block_.clear();
    colours_.clear();
    palette_.clear();
    loaded_ = false;
    width_ = height_ = 0;
    bitsOffset_ = 0;
    // Taken from the target at load time, so whether a palette is built stays fixed until the next
    // Load.
    paletteDevice_ = target_.paletteSize() > 20;

    lastError_ = LoadBlock(path);
    if (lastError_ != DibLoadError::None) {
        // A failure leaves the object unloaded, so view() returns an empty view and Draw does
        // nothing.
        block_.clear();
        bitsOffset_ = 0;
        return false;
    }
    loaded_ = true;
    const BitmapInfoHeader h = LoadInfoHeader(block_.data());
    width_ = h.width;
    height_ = h.height;
    // The count here is the one LoadBlock filled in; the table starts at the header's own size,
    // which may be more than 40.
    colours_.resize(h.clrUsed);
    const std::uint8_t* t = block_.data() + h.size;
    for (Rgbq& c : colours_) {
        c = Rgbq{t[0], t[1], t[2], t[3]};
        t += 4;
    }
    if (paletteDevice_) MakePalette();
    return true;
}

DibLoadError CDibPicture::LoadBlock(const std::string& path) {
    InputFile file(path);
    if (!file.isOpen()) return DibLoadError::Open;

    std::array<std::uint8_t, kFileHeaderSize> fileHeader{};
    if (!file.read(fileHeader.data(), fileHeader.size())) return DibLoadError::FileHeader;
    const BitmapFileHeader fh = LoadFileHeader(fileHeader.data());
    if (fh.type != kBmpType) return DibLoadError::NotBmp;

    std::array<std::uint8_t, kInfoHeaderSize> info{};
    if (!file.read(info.data(), info.size())) return DibLoadError::InfoHeader;
    BitmapInfoHeader h = LoadInfoHeader(info.data());
    if (h.size == kCoreHeaderSize) return DibLoadError::Unsupported;

    // Everything below is checked before a byte is allocated: the header decides the block's
    // size, and a damaged or hostile file must not decide it alone.
    if (h.size < kInfoHeaderSize || h.size > kLargestInfoHeaderSize || h.width <= 0 ||
        h.height <= 0 || !IsDibDepth(h.bitCount) || h.compression != 0 || h.clrUsed > 256)
        return DibLoadError::Unsupported;

    // With clrUsed zero the table has 2^bits entries below 16 bits and none above; an 8-bit file
    // with clrUsed 0 gets 256 entries, 1024 bytes.
    const std::uint32_t colours = h.clrUsed != 0 ? h.clrUsed
                                  : h.bitCount < 16 ? (1u << h.bitCount)
                                                    : 0u;
    if (std::int64_t{h.width} * h.height > kMaxPixels) return DibLoadError::TooLarge;
    const std::int64_t rowsBytes = DibStride(h.width, h.bitCount) * h.height;
    if (rowsBytes > std::numeric_limits<std::int32_t>::max()) return DibLoadError::TooLarge;
    // A stated image size shorter than the rows the dimensions need is rejected; a larger one is
    // kept and read whole.
    if (h.sizeImage != 0 && h.sizeImage < rowsBytes) return DibLoadError::ReadError;
    const std::uint64_t imageBytes = h.sizeImage != 0 ? h.sizeImage : static_cast<std::uint64_t>(rowsBytes);

    const std::uint64_t tableBytes = 4ull * colours;
    const std::uint64_t tableEnd = kFileHeaderSize + std::uint64_t{h.size} + tableBytes;
    // An offBits of zero places the pixels right after the table.
    const std::uint64_t pixelsAt = fh.offBits != 0 ? fh.offBits : tableEnd;
    // Both the table's end and the pixels' end must lie within the file's real size before
    // anything is allocated.
    if (tableEnd > file.size() || pixelsAt + imageBytes > file.size()) return DibLoadError::ReadError;

    h.clrUsed = colours;
    h.sizeImage = static_cast<std::uint32_t>(imageBytes);
    const std::size_t headerBytes = h.size;
    // The block drops the file header and any gap before offBits, so the rows sit right after the
    // table rather than at the file's own offset.
    bitsOffset_ = static_cast<int>(headerBytes + tableBytes);
    try {
        block_.resize(headerBytes + tableBytes + imageBytes);
    } catch (const std::bad_alloc&) {
        return DibLoadError::TooLarge;
    }
    StoreInfoHeader(h, block_.data());
    // A longer header keeps its extra fields; the table follows the whole header in the file.
    if (!file.read(block_.data() + kInfoHeaderSize, headerBytes - kInfoHeaderSize) ||
        !file.read(block_.data() + headerBytes, tableBytes) || !file.seek(pixelsAt) ||
        !file.read(block_.data() + bitsOffset_, imageBytes))
        return DibLoadError::ReadError;
    return DibLoadError::None;
}

void CDibPicture::MakePalette() {
    if (!colours_.empty()) {
        palette_.reserve(colours_.size());
        for (const Rgbq& c : colours_) palette_.push_back(PaletteEntry{c.red, c.green, c.blue, 0});
        return;
    }
    // Without a colour table the palette has 240 entries: 6 reds, 8 greens and 5 blues at index 48
    // * b + 6 * g + r, each channel falling from 255. For b = 1, r = 2, g = 3 the index is 68 and
    // the entry is (153, 146, 192).
    palette_.resize(240);
    for (int b = 0; b < 5; ++b)
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 8; ++g)
                palette_[static_cast<std::size_t>(48 * b + 6 * g + r)] =
                    PaletteEntry{static_cast<std::uint8_t>(255 - 51 * r),
                                 static_cast<std::uint8_t>(255 - 255 * g / 7),
                                 static_cast<std::uint8_t>(255 - 255 * b / 4), 0};
}

DibView CDibPicture::view() const {
    if (!loaded_) return {};
    const BitmapInfoHeader h = LoadInfoHeader(block_.data());
    DibView v;
    v.width = h.width;
    v.height = h.height;
    v.bitCount = h.bitCount;
    v.colours = colours_;
    v.bits = std::span<const std::uint8_t>(block_).subspan(static_cast<std::size_t>(bitsOffset_));
    return v;
}

void CDibPicture::Draw(int x, int y, int width, int height) {
    if (!loaded_) return;  // a failed load leaves nothing that could be drawn
    target_.setStretchMode(kStretchColorOnColor);
    // The palette is selected only around the stretch and restored right after it.
    const bool selected = paletteDevice_ && !palette_.empty();
    if (selected) target_.selectPalette(palette_);
    target_.stretchPicture(DibToPicture(view()), x, y, width, height);
    if (selected) target_.restorePalette();
}

} // namespace vemaris
