/*
 * Builds the standard palettes for 1-, 4- and 8-bit pictures. It also builds, each on first use, a
 * 64x64x64 lookup from a colour to its nearest palette index, read through NearestIndexKey.
 * ReduceColours uses these to snap each pixel of a four-byte blue, green, red picture in place to
 * a palette colour. For 16 bits it cuts each channel to five bits instead.
 */
#include "imaging/colour_tables.h"

#include <array>
#include <vector>

namespace vemaris {
namespace {

// Lets the tables be written as red, green, blue, while Rgbq is built in blue, green, red order
// with a zero fourth byte.
constexpr Rgbq C(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Rgbq{b, g, r, 0}; }

constexpr std::array<Rgbq, 20> kStatic = {
    C(0, 0, 0),       C(128, 0, 0),     C(0, 128, 0),     C(128, 128, 0),   C(0, 0, 128),
    C(128, 0, 128),   C(0, 128, 128),   C(192, 192, 192), C(192, 220, 192), C(166, 202, 240),
    C(255, 251, 240), C(160, 160, 164), C(128, 128, 128), C(255, 0, 0),     C(0, 255, 0),
    C(255, 255, 0),   C(0, 0, 255),     C(255, 0, 255),   C(0, 255, 255),   C(255, 255, 255),
};

constexpr std::array<Rgbq, 2> kMono = {C(0, 0, 0), C(255, 255, 255)};

constexpr std::array<Rgbq, 16> kVga = {
    C(0, 0, 0),     C(128, 0, 0),   C(0, 128, 0),   C(128, 128, 0),
    C(0, 0, 128),   C(128, 0, 128), C(0, 128, 128), C(192, 192, 192),
    C(128, 128, 128), C(255, 0, 0), C(0, 255, 0),   C(255, 255, 0),
    C(0, 0, 255),   C(255, 0, 255), C(0, 255, 255), C(255, 255, 255),
};

// Fills the table as 10 + 216 + 20 + 10 = 256 entries, exactly its size. In order: the first ten
// static colours, the 6x6x6 cube at steps of 51, twenty greys, then the last ten static colours.
std::array<Rgbq, 256> MakeTable256() {
    std::array<Rgbq, 256> t{};
    std::size_t n = 0;
    for (int i = 0; i < 10; ++i) t[n++] = kStatic[static_cast<std::size_t>(i)];
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                t[n++] = C(static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                           static_cast<std::uint8_t>(51 * b));
    // Four greys inside each gap between the cube's own greys, kept clear of the static greys
    // (128, 192) so that every table colour has a lookup cell of its own.
    constexpr std::array<std::uint8_t, 20> kGreys = {10,  20,  31,  41,  61,  71,  82,
                                                     92,  112, 122, 133, 143, 161, 169,
                                                     177, 185, 214, 224, 234, 244};
    for (std::uint8_t v : kGreys) t[n++] = C(v, v, v);
    for (int i = 10; i < 20; ++i) t[n++] = kStatic[static_cast<std::size_t>(i)];
    return t;
}

// Built on the first call; the 8-bit palette and its lookup both read this one copy.
const std::array<Rgbq, 256>& Table256() {
    static const std::array<Rgbq, 256> table = MakeTable256();
    return table;
}

std::vector<std::uint8_t> MakeNearest(std::span<const Rgbq> table) {
    constexpr int kLevels = 64;
    std::vector<std::uint8_t> lut(std::size_t{kLevels} * kLevels * kLevels);
    const std::size_t n = table.size();
    std::vector<int> partial(n);
    // Widens a 6-bit level to 8 bits by repeating its top bits: level 63 gives 252 | 3 = 255, and
    // level 32 gives 128 | 2 = 130.
    auto level = [](int i) { return (i << 2) | (i >> 4); };  // the middle of the 6-bit cell
    for (int ri = 0; ri < kLevels; ++ri) {
        for (int gi = 0; gi < kLevels; ++gi) {
            const int r = level(ri), g = level(gi);
            // The red and green part of each distance is computed once per red and green pair and
            // reused for all 64 blue levels.
            for (std::size_t k = 0; k < n; ++k) {
                const int dr = r - table[k].red, dg = g - table[k].green;
                partial[k] = dr * dr + dg * dg;
            }
            for (int bi = 0; bi < kLevels; ++bi) {
                const int b = level(bi);
                int best = 0x7fffffff;
                std::size_t bestIndex = 0;
                for (std::size_t k = 0; k < n; ++k) {
                    const int db = b - table[k].blue;
                    const int d = partial[k] + db * db;
                    if (d < best) {  // strict: the lowest index wins a tie
                        best = d;
                        bestIndex = k;
                    }
                }
                lut[(static_cast<std::size_t>(ri) << 12) | (static_cast<std::size_t>(gi) << 6) |
                    static_cast<std::size_t>(bi)] = static_cast<std::uint8_t>(bestIndex);
            }
        }
    }
    // A table colour always maps to itself (the first of equal entries), whatever its cell's
    // middle is closest to, so reducing twice changes nothing.
    for (std::size_t k = n; k-- > 0;)
        lut[NearestIndexKey(table[k].red, table[k].green, table[k].blue)] =
            static_cast<std::uint8_t>(k);
    return lut;
}

} // namespace

std::span<const Rgbq, 20> StaticSystemColours() { return std::span<const Rgbq, 20>(kStatic); }

std::span<const Rgbq> StandardColourTable(int bits) {
    switch (bits) {
    case 1: return kMono;
    case 4: return kVga;
    case 8: return Table256();
    // Any other depth, such as 16 or 24, has no palette and gets an empty span.
    default: return {};
    }
}

// Each depth's lookup is built on its first request and the same pointer is returned afterwards;
// other depths give null.
const std::uint8_t* NearestIndexTable(int bits) {
    switch (bits) {
    case 1: {
        static const std::vector<std::uint8_t> lut = MakeNearest(kMono);
        return lut.data();
    }
    case 4: {
        static const std::vector<std::uint8_t> lut = MakeNearest(kVga);
        return lut.data();
    }
    case 8: {
        static const std::vector<std::uint8_t> lut = MakeNearest(Table256());
        return lut.data();
    }
    default: return nullptr;
    }
}

void ReduceColours(Picture& picture, int bits) {
    std::uint8_t* p = picture.data();
    const std::size_t count = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    if (bits == 1 || bits == 4 || bits == 8) {
        const std::uint8_t* lut = NearestIndexTable(bits);
        const Rgbq* table = StandardColourTable(bits).data();
        for (std::size_t i = 0; i < count; ++i, p += 4) {
            // The pixel's red, green and blue bytes pick a lookup cell, and that cell's palette
            // entry is written back; the fourth byte is left alone.
            const Rgbq& c = table[lut[NearestIndexKey(p[2], p[1], p[0])]];
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
        }
    } else if (bits == 16) {
        for (std::size_t i = 0; i < count; ++i, p += 4) {
            // Drops the low three bits of each channel, and Widen5 turns the 5-bit value back into
            // a byte; depths other than 1, 4, 8 and 16 leave the picture unchanged.
            p[0] = Widen5(p[0] >> 3u);
            p[1] = Widen5(p[1] >> 3u);
            p[2] = Widen5(p[2] >> 3u);
        }
    }
}

} // namespace vemaris
