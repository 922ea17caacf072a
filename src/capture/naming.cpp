#include "capture/naming.h"

#include "capture/format_text.h"
#include "settings/setting_ranges.h"
#include "settings/settings.h"

namespace vemaris {

std::string MakeOutputFileName(const SaveSettings& save, OutputFormat format,
                               const CaptureTime& time) {
    const bool bmp = format == OutputFormat::Bmp;
    std::string path = bmp ? save.bmpFolder : save.jpegFolder;
    path += '/';
    if (save.fileMode == kFileSingleName) {
        path += save.singleName;
    } else if (save.numbering == kNumberSequence) {
        // A count from a damaged settings file must not turn into a huge or left-justified
        // field; the save page lets only this range through.
        const int width = kRanges.digits.Clamp(save.digits);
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
