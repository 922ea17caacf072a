#pragma once
// Where a captured picture goes on the printed page. The page is laid out in logical units of
// 0.01 inch with the y axis pointing up (one picture pixel at 100 % is one unit, so 100 % prints
// 100 pixels per inch on any printer), and only the final drawing is turned into device dots.
#include "platform/geometry.h"
#include "platform/printer.h"
#include "settings/settings.h"

namespace vemaris {

// The print settings are used as loaded: a damaged settings file can hold any int, and every
// function below copes with it.

// What the printer reports after the orientation is applied.
struct PrinterPage {
    int dpiX = 0;    // resolution, dots per inch
    int dpiY = 0;
    int width = 0;   // printable area in dots; (0,0) is its top-left corner
    int height = 0;
};

// A rectangle in 0.01-inch units, y up: top is greater than bottom.
struct LogicalRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const LogicalRect&, const LogicalRect&) = default;
};

struct PrintLayout {
    platform::Rect clipDots;  // the area inside the margins, in device dots (drawing is clipped to it)
    LogicalRect printable;    // the same area in logical units: L, T, R, B
    int width = 0;            // printed size in logical units; 0 or less prints nothing
    int height = 0;
    int x = 0;                // top-left corner of the picture in logical units
    int y = 0;

    // The picture's rectangle: from its top-left corner, width to the right and height down.
    LogicalRect picture() const;
};

// The page orientation to ask of the default printer (the print dialog's choice is never
// overridden). `pageWidth` x `pageHeight` is the printer's page in its current settings, before
// any orientation is set. Automatic orientation (fit mode only) turns the page so that its long
// side follows the picture's.
platform::Orientation ChoosePrintOrientation(const PrintSettings& options, int pictureWidth,
                                             int pictureHeight, int pageWidth, int pageHeight);

// Margins, size and position of a pictureWidth x pictureHeight picture on the page.
PrintLayout ComputePrintLayout(int pictureWidth, int pictureHeight, const PrinterPage& page,
                               const PrintSettings& options);

// The one place where logical units become device dots: scaled by the resolution, y flipped,
// rounded to the nearest dot. The result is a normal top-down rectangle.
platform::Rect LogicalToDevice(const LogicalRect& rect, int dpiX, int dpiY);

// The picture's target rectangle in device dots; empty when the layout shows nothing
// (a size of 0 or less, or margins that meet or cross).
platform::Rect PictureTargetDots(const PrintLayout& layout, const PrinterPage& page);

}  // namespace vemaris
