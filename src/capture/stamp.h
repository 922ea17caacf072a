#pragma once
// The one-line text stamp: the stamp text with $d, $u, $c and $o replaced.
#include <optional>
#include <string>

#include "platform/capture_time.h"

namespace vemaris {
namespace platform {
class SystemInfo;
}

// Number of date formats; FormatStampDate gives "" for an index outside 0..kStampDateFormats-1.
inline constexpr int kStampDateFormats = 7;

std::string FormatStampDate(int index, const CaptureTime& time);

// Replaces, in this order and each in one left-to-right pass that never rescans what it just
// inserted: $d (the date in format `dateFormat`), $u (user name), $c (computer name),
// $o (operating-system text). Later passes do see what earlier ones inserted.
std::string ExpandStamp(const std::string& text, int dateFormat, const CaptureTime& time,
                        const platform::SystemInfo& system);

// The version record Windows reports; stamps and settings made there name the system this way.
struct WindowsVersion {
    bool extended = true;  // false: only the basic record was readable (no product type, suite)
    int platformId = 0;
    int major = 0;
    int minor = 0;
    int build = 0;
    std::string csd;       // service-pack text as reported
    int productType = 0;   // 1 workstation, 2 domain controller, 3 server
    int suiteMask = 0;
};

// "" when no record could be read.
std::string WindowsOsVersionText(const std::optional<WindowsVersion>& record);

// "<PRETTY_NAME> Version <major>.<minor, 2 digits>.<patch> <rest of the kernel release>".
// "" when the kernel release is empty; an empty PRETTY_NAME reads as "Linux".
std::string LinuxOsVersionText(const std::string& prettyName, const std::string& kernelRelease);

// The operating-system text of this machine.
std::string OsVersionText(const platform::SystemInfo& system);

} // namespace vemaris
