#include "capture/naming.h"

#include <algorithm>

#include "capture/format_text.h"

namespace vemaris {

std::string MakeOutputFileName(const NamingOptions& o, OutputFormat format,
                               const CaptureTime& time) {
    const bool bmp = format == OutputFormat::Bmp;
    std::string path = bmp ? o.bmpFolder : o.jpegFolder;
    path += '/';
    if (o.fileMode == 0) {
        path += o.singleName;
    } else if (o.numbering == 0) {
        // A digit count from a damaged settings file must not turn into a huge or
        // left-justified field; the settings page only lets 1..8 through.
        const int width = std::clamp(o.digits, kMinDigits, kMaxDigits);
        path += detail::FormatText("%s%0*d", o.prefix.c_str(), width, o.nextNumber);
    } else {
        path += detail::FormatText("%s%04d%02d%02d-%02d%02d%02d", o.prefix.c_str(), time.year,
                                   time.month, time.day, time.hour, time.minute, time.second);
    }
    path += '.';
    path += bmp ? o.bmpExt : o.jpegExt;
    return path;
}

int WrapSequenceNumber(int number, int digits) {
    const std::string text = detail::FormatText("%d", number);
    return static_cast<int>(text.size()) > digits ? 1 : number;
}

} // namespace vemaris
