#include "print/print_layout.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace vemaris {
namespace {

// Dots per millimetre are dots per inch times this.
constexpr double kInchesPerMillimetre = 0.03937007874015748;

// Settings can hold any int, so the arithmetic runs in 64 bits and in double and is clamped
// back into int at the end instead of overflowing.
int ToInt(std::int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Truncates toward zero, as the layout requires for every product and ratio.
std::int64_t Truncate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.0e18) return INT64_C(9000000000000000000);
    if (v <= -9.0e18) return -INT64_C(9000000000000000000);
    return static_cast<std::int64_t>(v);
}

// num / den rounded to the nearest integer, halves away from zero; den > 0.
std::int64_t RoundDiv(std::int64_t num, std::int64_t den) {
    const std::int64_t quotient = num / den;
    const std::int64_t remainder = num % den;
    if (2 * remainder >= den) return quotient + 1;
    if (-2 * remainder >= den) return quotient - 1;
    return quotient;
}

// Device dots to logical units and back (the caller flips y). Products of two ints stay far
// below the 64-bit range.
std::int64_t DotsToUnits(std::int64_t dots, int dpi) { return RoundDiv(dots * 100, dpi); }
std::int64_t UnitsToDots(std::int64_t units, int dpi) { return RoundDiv(units * dpi, 100); }

}  // namespace

LogicalRect PrintLayout::picture() const {
    return {x, y, ToInt(std::int64_t{x} + width), ToInt(std::int64_t{y} - height)};
}

platform::Orientation ChoosePrintOrientation(const PrintSettings& options, int pictureWidth,
                                             int pictureHeight, int pageWidth, int pageHeight) {
    using platform::Orientation;
    if (options.sizeMode == kPrintSizeFit && options.autoOrientation == 1) {
        const bool pageIsWide = pageWidth > pageHeight;
        if (pictureWidth > pictureHeight) {
            return pageIsWide ? Orientation::Portrait : Orientation::Landscape;
        }
        return pageIsWide ? Orientation::Landscape : Orientation::Portrait;
    }
    return options.orientation != 0 ? Orientation::Landscape : Orientation::Portrait;
}

PrintLayout ComputePrintLayout(int pictureWidth, int pictureHeight, const PrinterPage& page,
                               const PrintSettings& options) {
    PrintLayout out;
    if (page.dpiX <= 0 || page.dpiY <= 0) {
        return out;  // a printer without a resolution gets nothing rather than a division by zero
    }

    // The margins in dots, each product truncated.
    const double fx = page.dpiX * kInchesPerMillimetre;
    const double fy = page.dpiY * kInchesPerMillimetre;
    const int left = ToInt(Truncate(options.marginLeft * fx));
    const int top = ToInt(Truncate(options.marginTop * fy));
    const int right = ToInt(page.width - Truncate(options.marginRight * fx));
    const int bottom = ToInt(page.height - Truncate(options.marginBottom * fy));
    out.clipDots = {left, top, right, bottom};

    const std::int64_t L = DotsToUnits(left, page.dpiX);
    const std::int64_t T = -DotsToUnits(top, page.dpiY);
    const std::int64_t R = DotsToUnits(right, page.dpiX);
    const std::int64_t B = -DotsToUnits(bottom, page.dpiY);
    out.printable = {ToInt(L), ToInt(T), ToInt(R), ToInt(B)};

    // An empty picture prints nothing (and must not divide by zero in fit mode).
    std::int64_t w = 0;
    std::int64_t h = 0;
    if (pictureWidth > 0 && pictureHeight > 0) {
        if (options.sizeMode == kPrintSizeFit) {
            const double rx = static_cast<double>(R - L) / pictureWidth;
            const double ry = static_cast<double>(T - B) / pictureHeight;
            if (rx >= 1 && ry >= 1) {
                w = pictureWidth;  // fit never enlarges
                h = pictureHeight;
            } else {
                const double s = rx < ry ? rx : ry;
                w = Truncate(pictureWidth * s);
                h = Truncate(pictureHeight * s);
            }
        } else {
            w = Truncate(static_cast<double>(std::int64_t{pictureWidth} * options.scalePercent) * 0.01);
            h = Truncate(static_cast<double>(std::int64_t{pictureHeight} * options.scalePercent) * 0.01);
        }
    }
    out.width = ToInt(w);
    out.height = ToInt(h);

    // Integer halves truncate toward zero (C++ division does).
    std::int64_t x = L;
    if (options.hAlign == 1) {
        x = L + ((R - L) / 2 - w / 2);
    } else if (options.hAlign == 2) {
        x = R - w;
    }
    std::int64_t y = T;
    if (options.vAlign == 1) {
        y = T + (B - T) / 2 + h / 2;
    } else if (options.vAlign == 2) {
        y = B + h;
    }
    out.x = ToInt(x);
    out.y = ToInt(y);
    return out;
}

platform::Rect LogicalToDevice(const LogicalRect& rect, int dpiX, int dpiY) {
    if (dpiX <= 0 || dpiY <= 0) {
        return {};
    }
    return {ToInt(UnitsToDots(rect.left, dpiX)), ToInt(UnitsToDots(-std::int64_t{rect.top}, dpiY)),
            ToInt(UnitsToDots(rect.right, dpiX)),
            ToInt(UnitsToDots(-std::int64_t{rect.bottom}, dpiY))};
}

platform::Rect PictureTargetDots(const PrintLayout& layout, const PrinterPage& page) {
    if (layout.width <= 0 || layout.height <= 0 || layout.clipDots.empty()) {
        return {};
    }
    return LogicalToDevice(layout.picture(), page.dpiX, page.dpiY);
}

}  // namespace vemaris
