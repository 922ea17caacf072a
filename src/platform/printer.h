#pragma once
// Printing: a printer chosen by default or by the print dialog, and one page drawn on it in
// device pixels.
#include <memory>
#include <string>

#include "imaging/picture.h"
#include "platform/geometry.h"

namespace vemaris::platform {

enum class Orientation { Portrait = 1, Landscape = 2 };

class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual std::string printerName() = 0;
    // Before begin(): the page orientation.
    virtual void setOrientation(Orientation orientation) = 0;
    virtual int dpiX() = 0;
    virtual int dpiY() = 0;
    // Printable area in device pixels (HORZRES x VERTRES); (0,0) is its top-left.
    virtual Rect printableArea() = 0;
    virtual bool begin(const std::string& documentName) = 0;
    // Draws `source` (a part of `picture`) stretched into `target`, clipped to `clip`.
    virtual void drawPicture(const Picture& picture, const Rect& source, const Rect& target,
                             const Rect& clip) = 0;
    // Ends the page and the document; false when it could not be spooled.
    virtual bool end() = 0;
};

class Printers {
public:
    virtual ~Printers() = default;
    // The default printer, or null when there is none.
    virtual std::unique_ptr<PrintJob> defaultPrinter() = 0;
    // The print dialog; null when cancelled.
    virtual std::unique_ptr<PrintJob> choosePrinter() = 0;
};

} // namespace vemaris::platform
