/*
 * Checks the pure layout arithmetic for printing a picture. ComputePrintLayout places the picture
 * in hundredths of an inch, with y negative downward, inside the margin area of a page given in
 * dots and dpi. It sizes the picture by scale percent or by fit and aligns it. PictureTargetDots
 * and LogicalToDevice turn that logical rectangle back into device dots, and
 * ChoosePrintOrientation picks portrait or landscape. All page-based cases use A4 at 600 dpi, and
 * the last test feeds extreme values that must only not misbehave.
 */
#include "print/print_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ostream>

namespace vemaris {

// Lets gtest print a failing LogicalRect as its four edges.
void PrintTo(const LogicalRect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
namespace platform {
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace platform

namespace {

using platform::Orientation;
using platform::Rect;

// A4 portrait without hardware margins: 8.27 x 11.69 inches.
constexpr PrinterPage kA4At600{600, 600, 4960, 7016};

// With the default 10 mm margins on kA4At600: 236 dots each side (10 mm = 236.2 dots), so the
// area is dots 236..4724 x 236..6780, i.e. 0.01-inch units 39..787 across and -39..-1130 down.
constexpr Rect kA4ClipDots{236, 236, 4724, 6780};
// The clip in hundredths of an inch: 4724 / 6 = 787.3, which gives 787, and 6780 / 6 = 1130,
// negated because y runs downward.
constexpr LogicalRect kA4Printable{39, -39, 787, -1130};

// A helper for scale mode at the given percent. Fit below sets fit mode and leaves the other
// settings at their defaults.
PrintSettings Scale(int percent) {
    PrintSettings o;
    o.sizeMode = kPrintSizeScale;
    o.scalePercent = percent;
    return o;
}

PrintSettings Fit() {
    PrintSettings o;
    o.sizeMode = kPrintSizeFit;
    return o;
}

TEST(PrintLayout, FullSizeAt600DpiRunsPastTheRightMarginAndIsClipped) {
    const PrintLayout l = ComputePrintLayout(1024, 768, kA4At600, Scale(100));
    EXPECT_EQ(l.clipDots, kA4ClipDots);
    EXPECT_EQ(l.printable, kA4Printable);
    EXPECT_EQ(l.width, 1024);  // 100 pixels per inch whatever the printer's resolution
    EXPECT_EQ(l.height, 768);
    EXPECT_EQ(l.x, 39);
    EXPECT_EQ(l.y, -39);

    const Rect target = PictureTargetDots(l, kA4At600);
    EXPECT_EQ(target.width(), 6144);  // 10.24 inches at 600 dpi
    EXPECT_EQ(target.height(), 4608);
    // The picture's right edge at 6144 + 234 dots exceeds the clip's 4724, which is the part the
    // printer clips away.
    EXPECT_GT(target.right, l.clipDots.right);
}

TEST(PrintLayout, FitNeverEnlargesASmallPicture) {
    // 320 fits inside the 748-unit-wide area, so fit mode leaves the size at 320 x 240.
    const PrintLayout l = ComputePrintLayout(320, 240, kA4At600, Fit());
    EXPECT_EQ(l.width, 320);
    EXPECT_EQ(l.height, 240);
    const Rect target = PictureTargetDots(l, kA4At600);
    EXPECT_EQ(target.width(), 1920);  // 3.2 x 2.4 inches
    EXPECT_EQ(target.height(), 1440);
}

TEST(PrintLayout, FitShrinksByTheNarrowerRatioAndCentres) {
    PrintSettings o = Fit();
    o.hAlign = 1;
    const PrintLayout l = ComputePrintLayout(1600, 1200, kA4At600, o);
    // Width ratio 748/1600 is below the height ratio 1091/1200.
    EXPECT_EQ(l.width, 748);
    EXPECT_EQ(l.height, 561);
    EXPECT_EQ(l.x - l.printable.left, l.printable.right - (l.x + l.width));
    EXPECT_EQ(l.y, -39);
}

TEST(PrintLayout, BottomAlignmentPutsTheLowerEdgeOnTheBottomMargin) {
    PrintSettings o = Fit();
    o.vAlign = 2;
    const PrintLayout l = ComputePrintLayout(320, 240, kA4At600, o);
    // -1130 + 240 = -890, so the picture's bottom lands exactly on the bottom margin.
    EXPECT_EQ(l.y, -890);
    EXPECT_EQ(l.picture().bottom, l.printable.bottom);
    EXPECT_EQ(PictureTargetDots(l, kA4At600).bottom, kA4ClipDots.bottom);
}

TEST(PrintLayout, MarginsThatMeetOrCrossPrintNothing) {
    struct Case {
        int margin;       // left and right, millimetres, on a page 209.97 mm wide
        int sizeMode;
    };
    for (const Case c : {Case{105, kPrintSizeFit}, Case{150, kPrintSizeFit},
                         Case{105, kPrintSizeScale}, Case{150, kPrintSizeScale}}) {
        PrintSettings o;
        o.sizeMode = c.sizeMode;
        o.marginLeft = o.marginRight = c.margin;
        // 105 mm on each side already exceeds the page's 209.97 mm, and 150 mm crosses further.
        // Both size modes must then yield an empty clip and target.
        const PrintLayout l = ComputePrintLayout(1600, 1200, kA4At600, o);
        EXPECT_TRUE(l.clipDots.empty()) << c.margin;
        EXPECT_LE(l.printable.right, l.printable.left) << c.margin;
        if (c.sizeMode == kPrintSizeFit) {
            EXPECT_LE(l.width, 0) << c.margin;  // shrunk to 0 or less, never mirrored
        }
        EXPECT_TRUE(PictureTargetDots(l, kA4At600).empty()) << c.margin;
    }
}

// Position rules: halves truncate toward zero, also where the values are negative.
TEST(PrintLayout, Positions) {
    struct Case {
        const char* what;
        int width, height, sizeMode, scale, margin, hAlign, vAlign;
        int x, y;
    };
    // In "centre odd width", the area is 748 wide, half is 374, and half of 101 truncates to 50,
    // so x = 39 + 374 - 50. Alignments outside 0..2 fall back to left and top.
    const Case cases[] = {
        {"left top", 320, 240, kPrintSizeFit, 100, 10, 0, 0, 39, -39},
        {"right", 320, 240, kPrintSizeFit, 100, 10, 2, 0, 787 - 320, -39},
        {"centre odd width", 101, 10, kPrintSizeScale, 100, 10, 1, 0, 39 + (374 - 50), -39},
        // T + (B - T)/2 + h/2 = -39 + (-1091/2 -> -545) + 280; flooring would give -305.
        {"middle", 1600, 1200, kPrintSizeFit, 100, 10, 0, 1, 39, -304},
        // Crossed margins: L 591, R 236; (R - L)/2 = -355/2 -> -177; flooring would give 363.
        {"centre crossed", 100, 100, kPrintSizeScale, 100, 150, 1, 0, 364, -591},
        {"unknown alignments", 320, 240, kPrintSizeFit, 100, 10, 7, -1, 39, -39},
    };
    for (const Case& c : cases) {
        PrintSettings o;
        o.sizeMode = c.sizeMode;
        o.scalePercent = c.scale;
        o.marginLeft = o.marginTop = o.marginRight = o.marginBottom = c.margin;
        o.hAlign = c.hAlign;
        o.vAlign = c.vAlign;
        const PrintLayout l = ComputePrintLayout(c.width, c.height, kA4At600, o);
        EXPECT_EQ(l.x, c.x) << c.what;
        EXPECT_EQ(l.y, c.y) << c.what;
    }
}

TEST(PrintLayout, Sizes) {
    struct Case {
        const char* what;
        int width, height, sizeMode, scale;
        int w, h;
    };
    // The 1 % case truncates 50 / 100 to 0 but gives 1 for 150. The tall fit case gives 300 x 1091
    // / 3000 = 109.1, truncated to 109. The one-too-wide case gives 100 x 748 / 749 = 99.87,
    // truncated to 99. Size mode 5 is treated as scale.
    const Case cases[] = {
        {"half", 1024, 768, kPrintSizeScale, 50, 512, 384},
        {"largest scale", 100, 100, kPrintSizeScale, 9999, 9999, 9999},
        {"odd halves truncated", 33, 7, kPrintSizeScale, 50, 16, 3},
        {"1 % of a small picture", 50, 150, kPrintSizeScale, 1, 0, 1},
        {"zero scale from a damaged file", 640, 480, kPrintSizeScale, 0, 0, 0},
        {"negative scale", 640, 480, kPrintSizeScale, -100, -640, -480},
        {"fit tall picture by height", 300, 3000, kPrintSizeFit, 100, 109, 1091},
        {"fit exactly the area", 748, 1091, kPrintSizeFit, 100, 748, 1091},
        {"fit one unit too wide", 749, 100, kPrintSizeFit, 100, 748, 99},
        {"unknown size mode scales", 640, 480, 5, 200, 1280, 960},
        {"empty picture, scale", 0, 480, kPrintSizeScale, 100, 0, 0},
        {"empty picture, fit", 0, 0, kPrintSizeFit, 100, 0, 0},
        {"negative picture, fit", -5, 10, kPrintSizeFit, 100, 0, 0},
    };
    for (const Case& c : cases) {
        PrintSettings o;
        o.sizeMode = c.sizeMode;
        o.scalePercent = c.scale;
        const PrintLayout l = ComputePrintLayout(c.width, c.height, kA4At600, o);
        EXPECT_EQ(l.width, c.w) << c.what;
        EXPECT_EQ(l.height, c.h) << c.what;
        // A target in dots is expected exactly when both logical sizes are positive, so zero or
        // negative sizes draw nothing.
        const bool visible = c.w > 0 && c.h > 0;
        EXPECT_EQ(!PictureTargetDots(l, kA4At600).empty(), visible) << c.what;
    }
}

// The logical layout is the same page in inches whatever the printer's resolution.
TEST(PrintLayout, LogicalAreaDoesNotDependOnResolution) {
    // Four resolutions, including unequal x and y, must give the same A4 area to within one
    // hundredth of an inch of rounding.
    for (const PrinterPage page : {PrinterPage{300, 300, 2480, 3508}, PrinterPage{600, 300, 4960, 3508},
                                   PrinterPage{1200, 1200, 9921, 14032},
                                   PrinterPage{100, 100, 827, 1169}}) {
        const PrintLayout l = ComputePrintLayout(1600, 1200, page, Fit());
        EXPECT_LE(std::abs(l.printable.left - kA4Printable.left), 1) << page.dpiX;
        EXPECT_LE(std::abs(l.printable.top - kA4Printable.top), 1) << page.dpiY;
        EXPECT_LE(std::abs(l.printable.right - kA4Printable.right), 1) << page.dpiX;
        EXPECT_LE(std::abs(l.printable.bottom - kA4Printable.bottom), 1) << page.dpiY;
    }
}

TEST(PrintLayout, DeviceRectangleFlipsYOnce) {
    // 100 units at 600 dpi is 600 dots and 300 units is 1800. At 300 dpi, y of -200 and -400
    // become 600 and 1200 dots, positive downward.
    EXPECT_EQ(LogicalToDevice({100, -200, 300, -400}, 600, 300), (Rect{600, 600, 1800, 1200}));
    // Rounded to the nearest dot: 1 unit at 100 dpi is one dot, at 72 dpi 0.72 of one.
    EXPECT_EQ(LogicalToDevice({1, -1, 3, -3}, 72, 72), (Rect{1, 1, 2, 2}));
    // -1 x 1.5 = -1.5 rounds to -2, so halves round away from zero. The top of 1 flips to -1.5 and
    // also becomes -2.
    EXPECT_EQ(LogicalToDevice({-1, 1, 0, 0}, 150, 150), (Rect{-2, -2, 0, 0}));
    // A zero dpi yields an empty rectangle rather than a division.
    EXPECT_TRUE(LogicalToDevice({100, -100, 200, -200}, 0, 600).empty());
}

TEST(PrintLayout, OrientationForTheDefaultPrinter) {
    struct Case {
        const char* what;
        int sizeMode, autoOrientation, orientation, width, height, pageWidth, pageHeight;
        Orientation expected;
    };
    // Automatic orientation applies only when size mode and the auto flag are both exactly 1.
    // Landscape is chosen when the picture's shape differs from the page's, with square counting
    // as not wide. Otherwise the orientation setting decides, and any non-zero value means
    // landscape.
    const Case cases[] = {
        {"auto: wide picture, portrait page", 1, 1, 0, 1600, 1200, 4960, 7016, Orientation::Landscape},
        {"auto: tall picture, portrait page", 1, 1, 1, 1200, 1600, 4960, 7016, Orientation::Portrait},
        {"auto: wide picture, wide page", 1, 1, 0, 1600, 1200, 7016, 4960, Orientation::Portrait},
        {"auto: tall picture, wide page", 1, 1, 0, 1200, 1600, 7016, 4960, Orientation::Landscape},
        {"auto: square counts as not wide", 1, 1, 0, 1000, 1000, 4960, 7016, Orientation::Portrait},
        {"auto: square on a wide page", 1, 1, 0, 1000, 1000, 7016, 4960, Orientation::Landscape},
        {"auto is for fit only", 0, 1, 0, 1600, 1200, 4960, 7016, Orientation::Portrait},
        {"chosen landscape", 0, 1, 1, 1200, 1600, 4960, 7016, Orientation::Landscape},
        {"chosen landscape, fit", 1, 0, 1, 1200, 1600, 4960, 7016, Orientation::Landscape},
        {"auto flag other than 1", 1, 2, 0, 1600, 1200, 4960, 7016, Orientation::Portrait},
        {"any non-zero orientation", 0, 0, 5, 1600, 1200, 4960, 7016, Orientation::Landscape},
    };
    for (const Case& c : cases) {
        PrintSettings o;
        o.sizeMode = c.sizeMode;
        o.autoOrientation = c.autoOrientation;
        o.orientation = c.orientation;
        EXPECT_EQ(ChoosePrintOrientation(o, c.width, c.height, c.pageWidth, c.pageHeight),
                  c.expected)
            << c.what;
    }
}

// Values from a damaged settings file or an odd printer: no crash, no undefined arithmetic,
// and nothing drawn where nothing sensible can be.
TEST(PrintLayout, ExtremeInputsAreHarmless) {
    // Zero dpi, and then negative dpi, must give an empty target.
    EXPECT_TRUE(PictureTargetDots(ComputePrintLayout(640, 480, {0, 0, 4960, 7016}, Fit()),
                                  {0, 0, 4960, 7016})
                    .empty());
    EXPECT_TRUE(PictureTargetDots(ComputePrintLayout(640, 480, {-600, 600, 4960, 7016}, Scale(100)),
                                  {-600, 600, 4960, 7016})
                    .empty());
    for (int margin : {INT_MAX, INT_MIN, -1}) {
        for (int sizeMode : {kPrintSizeScale, kPrintSizeFit}) {
            for (int align : {0, 1, 2}) {
                PrintSettings o;
                o.sizeMode = sizeMode;
                o.scalePercent = INT_MAX;
                o.marginLeft = o.marginTop = o.marginRight = o.marginBottom = margin;
                o.hAlign = o.vAlign = align;
                const PrinterPage page{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
                // Every input is INT_MAX, and margins cover INT_MAX, INT_MIN and -1. The result is
                // discarded, because these calls need only finish without crashing or undefined
                // arithmetic.
                const PrintLayout l = ComputePrintLayout(INT_MAX, INT_MAX, page, o);
                (void)PictureTargetDots(l, page);
            }
        }
    }
}

}  // namespace
}  // namespace vemaris
