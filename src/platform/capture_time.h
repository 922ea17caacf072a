#pragma once
// Local date and time as plain fields, as the clock (clock.h beside this) reads it. A capture takes
// it once and hands the same value to the stamp and to both output names, so a BMP and a JPEG of
// one capture match.
#include <compare>

namespace vemaris {

struct CaptureTime {
    int year = 0;
    int month = 0;    // 1-12
    int day = 0;      // 1-31
    int hour = 0;     // 0-23
    int minute = 0;
    int second = 0;   // 0-59 (60 during a leap second)
    int weekday = 0;  // 0 = Sunday
    int milliseconds = 0;

    friend bool operator==(const CaptureTime&, const CaptureTime&) = default;
};

} // namespace vemaris
