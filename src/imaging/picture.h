#pragma once
// The picture a capture hands around: 32-bit pixels in the screen's own byte order
// (B, G, R, unused), rows top-down, no padding. Move-only so it never gets copied by accident.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vemaris {

// The largest picture the program makes or reads: 2^26 pixels (256 MB in memory). Far beyond
// any desktop, small enough that neither a damaged settings file nor a hostile BMP header can
// make it allocate gigabytes.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

// True for a picture of at least one pixel and at most kMaxPixels; any int64 sizes, no overflow.
constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPixels && height <= kMaxPixels / width;
}

class Picture {
public:
    Picture() = default;
    Picture(int width, int height)
        : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u, 0) {}

    Picture(Picture&&) noexcept = default;
    Picture& operator=(Picture&&) noexcept = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // An explicit copy, for the rare place that really needs two.
    Picture clone() const {
        Picture p;
        p.width_ = width_;
        p.height_ = height_;
        p.pixels_ = pixels_;
        return p;
    }

    // Gives the picture another size, keeping its memory when that is large enough and not more
    // than twice what is needed, so pictures of one size, one after another, allocate nothing.
    // The pixels are whatever was there: the caller sets every one. Throws std::bad_alloc and
    // then stays as it was.
    void reshape(int width, int height) {
        const int w = width > 0 ? width : 0, h = height > 0 ? height : 0;
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
        if (bytes <= pixels_.capacity() && pixels_.capacity() / 2 <= bytes) {
            pixels_.resize(bytes);
        } else {
            std::vector<std::uint8_t> fresh(bytes);
            pixels_.swap(fresh);
        }
        width_ = w;
        height_ = h;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::size_t stride() const { return static_cast<std::size_t>(width_) * 4u; }

    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }
    std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * stride(); }
    const std::uint8_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * stride(); }

    // 0x00RRGGBB as the screen stores it.
    std::uint32_t pixel(int x, int y) const {
        const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 4u;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16);
    }
    void setPixel(int x, int y, std::uint32_t rgb) {
        std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 4u;
        p[0] = static_cast<std::uint8_t>(rgb);
        p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(rgb >> 16);
        p[3] = 0;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace vemaris
