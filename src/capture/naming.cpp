#include "capture/naming.h"

#include <algorithm>

#include "capture/format_text.h"
#include "settings/settings.h"

namespace vemaris {

namespace {
// Digit counts a name is padded to: a count from a damaged settings file must not turn into
// a huge or left-justified field (the save page only lets 1..8 through).
constexpr int kMinDigits = 1;
constexpr int kMaxDigits = 8;
} // namespace

std::string MakeOutputFileName(const SaveSettings& save, OutputFormat format,
                               const CaptureTime& time) {
    const bool bmp = format == OutputFormat::Bmp;
    std::string path = bmp ? save.bmpFolder : save.jpegFolder;
    path += '/';
    if (save.fileMode == kFileSingleName) {
        path += save.singleName;
    } else if (save.numbering == kNumberSequence) {
        const int width = std::clamp<int>(save.digits, kMinDigits, kMaxDigits);
        path += detail::FormatText("%s%0*d", save.prefix.c_str(), width, save.nextNumber);
    } else {
        path += detail::FormatText("%s%04d%02d%02d-%02d%02d%02d", save.prefix.c_str(), time.year,
                                   time.month, time.day, time.hour, time.minute, time.second);
    }
    path += '.';
    path += bmp ? save.bmpExt : save.jpegExt;
    return path;
}

} // namespace vemaris
