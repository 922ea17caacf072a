/*
 * Checks blendCursor, which lays a premultiplied-alpha cursor image over a Picture at a position.
 * Each cursor pixel is added to the background, which is scaled by what the pixel leaves
 * transparent. Parts that fall outside the picture are skipped, and image data shorter than width
 * times height leaves the picture as it was.
 */
#include <gtest/gtest.h>

#include "platform/cursor.h"

using vemaris::Picture;
using vemaris::platform::blendCursor;
using vemaris::platform::CursorImage;

namespace {
Picture grey(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, 0x808080);
    return p;
}
// 2x2 cursor: opaque white, half-transparent black (premultiplied), fully transparent, opaque red.
CursorImage sample() { return {2, 2, 0, 0, {0xffffffffu, 0x80000000u, 0x00000000u, 0xffff0000u}}; }
} // namespace

TEST(CursorBlend, PremultipliedPixelsOverTheBackground) {
    Picture p = grey(4, 4);
    blendCursor(p, sample(), 1, 1);
    EXPECT_EQ(p.pixel(1, 1), 0xffffffu);
    EXPECT_EQ(p.pixel(2, 1), 0x404040u);  // 0x80 * (255-128)/255 rounded
    EXPECT_EQ(p.pixel(1, 2), 0x808080u);
    EXPECT_EQ(p.pixel(2, 2), 0xff0000u);
    EXPECT_EQ(p.pixel(0, 0), 0x808080u);
    EXPECT_EQ(p.row(1)[4 + 3], 0);  // the unused byte stays 0
}

TEST(CursorBlend, ClippedAtEveryEdgeWithoutWritingOutside) {
    struct Case { int x, y; std::uint32_t at00; };
    // At (-1,-1) only the cursor's bottom-right pixel, opaque red, lands on (0,0); the other
    // positions put nothing there.
    for (Case c : {Case{-1, -1, 0xff0000u}, Case{3, 3, 0x808080u}, Case{-5, 0, 0x808080u}, Case{0, 9, 0x808080u}}) {
        Picture p = grey(4, 4);
        blendCursor(p, sample(), c.x, c.y);  // ASan catches a write past the buffer
        EXPECT_EQ(p.pixel(0, 0), c.at00) << c.x << "," << c.y;
    }
    Picture p = grey(4, 4);
    blendCursor(p, sample(), 3, 3);
    EXPECT_EQ(p.pixel(3, 3), 0xffffffu);
}

TEST(CursorBlend, ShortImageDataIsIgnored) {
    Picture p = grey(2, 2);
    // Four by four needs sixteen pixels, and only one is given.
    CursorImage bad{4, 4, 0, 0, {0xffffffffu}};
    blendCursor(p, bad, 0, 0);
    EXPECT_EQ(p.pixel(0, 0), 0x808080u);
}
