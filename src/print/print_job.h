#pragma once
// Printing one captured picture: the printer and its orientation, the picture loaded from the
// temporary BMP, the layout inside the margins and one page.
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "settings/settings.h"

namespace vemaris {

namespace platform {
class Messages;
class Printers;
}  // namespace platform

inline constexpr const char* kPrintDocumentName = "Vemaris";

// Prints the BMP file at `bmpPath` on one page, or nothing at all: the print dialog was
// cancelled, there is no default printer, or the file cannot be loaded (then a message box telling
// why is the only thing shown). Reports nothing to the caller.
void PrintCapture(const std::string& bmpPath, const PrintSettings& options,
                  platform::Printers& printers, platform::Messages& messages);

// The part of a pictureWidth x pictureHeight picture stretched onto `target` that shows inside
// `clip`, as whole source pixels and the dots they cover (which may reach a little past the
// clip; the printer clips them). A very large scale thus hands the printer only what can be
// seen. Nothing when no pixel shows.
struct PictureSlice {
    platform::Rect source;
    platform::Rect target;
};
std::optional<PictureSlice> VisibleSlice(int pictureWidth, int pictureHeight,
                                         const platform::Rect& target, const platform::Rect& clip);

}  // namespace vemaris
