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
