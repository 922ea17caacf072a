#pragma once
// Fuzz entry points of the two BMP readers; each takes the bytes of one would-be BMP file.
#include <cstddef>
#include <cstdint>

namespace vemaris::fuzz {

int ReadWithCBmpFile(const std::uint8_t* data, std::size_t size);
int LoadWithCDibPicture(const std::uint8_t* data, std::size_t size);

} // namespace vemaris::fuzz
