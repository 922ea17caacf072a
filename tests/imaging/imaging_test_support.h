#pragma once
// Shared helpers of the imaging tests: scratch files, a BMP builder for hand-made layouts, and
// pictures with known content.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/byte_order.h"
#include "imaging/dib_format.h"
#include "imaging/picture.h"

namespace vemaris::test {

inline std::string FixturePath(const std::string& name) {
    return std::string(VEMARIS_TEST_DATA) + "/imaging/" + name;
}

// A fresh folder per test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "vemaris-imaging-" + std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A BMP file put together field by field, for layouts the writer never makes.
struct BmpRecipe {
    int width = 1;
    int height = 1;
    int bits = 24;
    std::uint32_t headerSize = 40;
    std::uint32_t clrUsed = 0;
    std::vector<Rgbq> table;             // written as given
    std::vector<std::uint8_t> rows;      // written as given, bottom-up
    std::int64_t offBits = -1;           // -1: right after the table
};

inline BmpRecipe Recipe(int width, int height, int bits) {
    BmpRecipe s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    return s;
}

inline std::vector<std::uint8_t> BuildBmp(const BmpRecipe& s) {
    std::vector<std::uint8_t> out(14 + s.headerSize, 0);
    const std::uint32_t tableEnd = 14 + s.headerSize + 4 * static_cast<std::uint32_t>(s.table.size());
    BitmapFileHeader fh;
    fh.offBits = s.offBits < 0 ? tableEnd : static_cast<std::uint32_t>(s.offBits);
    fh.size = tableEnd + static_cast<std::uint32_t>(s.rows.size());
    StoreFileHeader(fh, out.data());
    BitmapInfoHeader ih;
    ih.size = s.headerSize;
    ih.width = s.width;
    ih.height = s.height;
    ih.bitCount = static_cast<std::uint16_t>(s.bits);
    ih.clrUsed = s.clrUsed;
    StoreInfoHeader(ih, out.data() + 14);
    for (const Rgbq& c : s.table) out.insert(out.end(), {c.blue, c.green, c.red, c.reserved});
    out.insert(out.end(), s.rows.begin(), s.rows.end());
    return out;
}

inline Rgbq Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Rgbq{b, g, r, 0}; }

// The pixels of an uncompressed 16-bit (5-5-5) or 32-bit BMP, read straight from the file's
// bytes with no code of the program: 0x00RRGGBB per pixel, top row first. At 16 bits each
// channel is the stored 5-bit value, not widened. Empty when the file is not such a BMP.
struct RawPixels {
    int width = 0, height = 0, bits = 0;
    std::vector<std::uint32_t> rgb;
};
inline RawPixels ReadRawPixels(const std::string& path) {
    const std::vector<std::uint8_t> f = ReadBytes(path);
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return {};
    auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(f[at] | (f[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    RawPixels out;
    out.width = static_cast<int>(u32(18));
    out.height = static_cast<int>(u32(22));
    out.bits = static_cast<int>(u16(28));
    const std::size_t offBits = u32(10);
    if ((out.bits != 16 && out.bits != 32) || u32(30) != 0 || out.width <= 0 || out.height <= 0) return {};
    const std::size_t bytesPerPixel = static_cast<std::size_t>(out.bits) / 8;
    const std::size_t stride = (static_cast<std::size_t>(out.width) * bytesPerPixel + 3) / 4 * 4;
    if (f.size() < offBits + stride * static_cast<std::size_t>(out.height)) return {};
    for (int y = 0; y < out.height; ++y) {
        // Rows are stored bottom-up.
        const std::uint8_t* row = f.data() + offBits + stride * static_cast<std::size_t>(out.height - 1 - y);
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* p = row + bytesPerPixel * static_cast<std::size_t>(x);
            if (out.bits == 16) {
                const std::uint32_t v = static_cast<std::uint32_t>(p[0] | (p[1] << 8));
                EXPECT_EQ(v >> 15, 0u) << "the top bit of a 5-5-5 pixel is unused";
                out.rgb.push_back((((v >> 10) & 31) << 16) | (((v >> 5) & 31) << 8) | (v & 31));
            } else {
                EXPECT_EQ(p[3], 0) << "the fourth byte of a 32-bit pixel is zero";
                out.rgb.push_back((std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
            }
        }
    }
    return out;
}

// What a 0x00RRGGBB colour is stored as at 16 or 32 bits, in ReadRawPixels' terms.
inline std::uint32_t StoredColour(std::uint32_t rgb, int bits) {
    if (bits == 32) return rgb & 0xFFFFFF;
    return (((rgb >> 19) & 31) << 16) | (((rgb >> 11) & 31) << 8) | ((rgb >> 3) & 31);
}

// Smooth gradients with some hard edges: varied colours in every region, deterministic.
inline Picture MakeTestPicture(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto r = static_cast<std::uint32_t>((x * 255) / (width > 1 ? width - 1 : 1));
            const auto g = static_cast<std::uint32_t>((y * 255) / (height > 1 ? height - 1 : 1));
            const auto b = static_cast<std::uint32_t>(((x / 7 + y / 5) % 2) ? 200 : 40);
            p.setPixel(x, y, (r << 16) | (g << 8) | b);
        }
    return p;
}

} // namespace vemaris::test
