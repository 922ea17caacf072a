/*
 * Counts clipboard placements and copies the last picture's size and bytes, so a test can inspect
 * them after the caller's picture is gone.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "platform/clipboard.h"

namespace vemaris::platform::fake {

class FakeClipboard : public Clipboard {
public:
    int calls = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // copy of what was last placed
    bool result = true;

    bool setPicture(const Picture& picture) override {
        ++calls;
        width = picture.width();
        height = picture.height();
        // Copies stride times height bytes, so any row padding comes along; a picture of height 0
        // leaves pixels empty.
        pixels.assign(picture.data(), picture.data() + picture.stride() * picture.height());
        return result;
    }
};

} // namespace vemaris::platform::fake
