#pragma once
// Output file names: one fixed name, or a prefix with a sequence number or the capture time.
#include <string>

#include "capture/capture_time.h"

namespace vemaris {

enum class OutputFormat { Bmp, Jpeg };

// The naming fields of the save settings, as plain values.
struct NamingOptions {
    std::string bmpFolder;
    std::string jpegFolder;
    int fileMode = 0;    // 0 = single name that each capture overwrites, 1 = a new name each time
    std::string singleName;
    std::string prefix;
    int numbering = 0;   // with fileMode 1: 0 = sequence number, 1 = date and time
    int digits = 0;      // 1..8
    int nextNumber = 0;
    std::string bmpExt;  // without the dot
    std::string jpegExt;
};

// Full path of one output: folder, "/", name, ".", extension. Never fails and never looks at
// the disk: an existing file of that name is replaced by the caller.
std::string MakeOutputFileName(const NamingOptions& options, OutputFormat format,
                               const CaptureTime& time);

// The number actually stored for a wanted next number: 1 when its decimal text (a minus sign
// included) is longer than `digits` characters, else the number itself.
int WrapSequenceNumber(int number, int digits);

// Digit counts a name can be padded to.
inline constexpr int kMinDigits = 1;
inline constexpr int kMaxDigits = 8;

} // namespace vemaris
