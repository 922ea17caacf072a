#pragma once
// Output file names: one fixed name, or a prefix with a sequence number or the capture time.
#include <string>

#include "platform/capture_time.h"

namespace vemaris {

struct SaveSettings;

enum class OutputFormat { Bmp, Jpeg };

// Full path of one output: folder, "/", name, ".", extension. Never fails and never looks at
// the disk: an existing file of that name is replaced by the caller. The sequence number is
// only read here; it moves through SaveSettings::SetNextNumber.
std::string MakeOutputFileName(const SaveSettings& save, OutputFormat format,
                               const CaptureTime& time);

} // namespace vemaris
