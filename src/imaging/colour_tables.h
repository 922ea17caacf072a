#pragma once
// Fixed colour tables of the 1-, 4- and 8-bit files and the nearest-colour mapping into them.
// The mapping is a plain lookup (no dithering), so the same picture always gives the same file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/dib_format.h"
#include "imaging/picture.h"

namespace vemaris {

// The 20 colours Windows keeps in every system palette: the first ten, then the last ten.
std::span<const Rgbq, 20> StaticSystemColours();

// The table written for a depth: 2 entries (black, white) for 1 bit, the 16 VGA colours for
// 4 bits, 256 entries for 8 bits (static colours 0-9, a 6x6x6 cube, 20 greys, static colours
// 10-19). Empty for the other depths.
std::span<const Rgbq> StandardColourTable(int bits);

// Nearest table index for every colour, at 6 bits per channel (2^18 entries); null for depths
// without a table. Built once on first use.
const std::uint8_t* NearestIndexTable(int bits);

inline std::size_t NearestIndexKey(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (static_cast<std::size_t>(red >> 2) << 12) | (static_cast<std::size_t>(green >> 2) << 6) |
           static_cast<std::size_t>(blue >> 2);
}

// Gives the picture the colours it has in a file of this depth: table colours up to 8 bits,
// 5-5-5 for 16 bits (widened back by repeating the top bits), unchanged for 24 and 32.
void ReduceColours(Picture& picture, int bits);

} // namespace vemaris
