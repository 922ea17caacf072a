#pragma once
// The print side's picture: a BMP file loaded into one block (information header, colour table,
// pixel rows) and stretched onto a drawing target. The print job loads the capture's temporary
// BMP with it; the tests and the fuzzer also read the writer's files back through it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/dib_format.h"
#include "imaging/picture.h"

namespace vemaris {

inline constexpr int kStretchColorOnColor = 3;  // COLORONCOLOR

// One entry of a logical palette (flags always 0).
struct PaletteEntry {
    std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// What a CDibPicture is drawn on; the print job implements it over the printer.
class DibTarget {
public:
    virtual ~DibTarget() = default;
    // Size of the device's hardware palette; above 20 the device is palette-based.
    virtual int paletteSize() = 0;
    virtual void setStretchMode(int mode) = 0;
    // Selects the palette as the foreground palette and realises it.
    virtual void selectPalette(std::span<const PaletteEntry> palette) = 0;
    // Puts back the palette that was selected before.
    virtual void restorePalette() = 0;
    // Stretches the whole picture onto (x, y, width, height) in the target's logical units.
    // A negative height is passed on unchanged.
    virtual void stretchPicture(const Picture& picture, int x, int y, int width, int height) = 0;
};

// Why a load failed; the numbers are the ones the messages belong to.
enum class DibLoadError {
    None = 0,
    Open = 1,
    FileHeader = 2,
    NotBmp = 3,
    InfoHeader = 4,
    Unsupported = 5,
    TooLarge = 6,
    ReadError = 7,
};

// The text and caption that tell the user of a load failure ("%s" already replaced by the path
// for Open).
std::string DibLoadMessage(DibLoadError error, const std::string& path);
extern const char* const kDibLoadCaption;

class CDibPicture {
public:
    explicit CDibPicture(DibTarget& target);
    CDibPicture(const CDibPicture&) = delete;
    CDibPicture& operator=(const CDibPicture&) = delete;

    // False when the file cannot be loaded; lastError() then tells why. Shows nothing.
    bool Load(const std::string& path);
    void Draw(int x, int y, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool loaded() const { return loaded_; }
    DibLoadError lastError() const { return lastError_; }
    bool paletteDevice() const { return paletteDevice_; }
    int bitsOffset() const { return bitsOffset_; }
    // The block: the information header as read (colour count and image size filled in), the
    // colour table at the header's size, the pixel rows at bitsOffset().
    std::span<const std::uint8_t> block() const { return block_; }
    std::span<const PaletteEntry> palette() const { return palette_; }
    DibView view() const;

private:
    DibLoadError LoadBlock(const std::string& path);
    void MakePalette();

    DibTarget& target_;
    int width_ = 0;
    int height_ = 0;
    bool loaded_ = false;
    int bitsOffset_ = 0;
    std::vector<std::uint8_t> block_;
    std::vector<Rgbq> colours_;  // the block's colour table, for readers of view()
    bool paletteDevice_ = false;
    std::vector<PaletteEntry> palette_;
    DibLoadError lastError_ = DibLoadError::None;
};

} // namespace vemaris
