#pragma once
// The numbers the settings pages let the user enter, one row per kind of value. The pages check
// and limit their edits by these rows and quote them in their texts; the core holds a value from
// the file to a row where an outside value would do harm. The settings file itself keeps any
// number it is given.
#include <algorithm>
#include <cstdint>

namespace vemaris {

struct SettingRange {
    std::int32_t min;
    std::int32_t max;

    constexpr bool Contains(std::int64_t v) const { return min <= v && v <= max; }
    constexpr std::int32_t Clamp(std::int64_t v) const {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, min, max));
    }
    // Characters of the widest value, the typing limit of an edit holding it (min is never negative).
    constexpr int Width() const {
        int width = 1;
        for (std::int64_t rest = max; rest >= 10; rest /= 10) ++width;
        return width;
    }
};

struct SettingRangeTable {
    SettingRange userRectEntry{0, 9999};  // image page: X, Y, width and height of the user rectangle
    SettingRange jpegQuality{0, 100};
    SettingRange digits{1, 8};  // digits of the sequence number
    SettingRange hour{0, 23};   // a time of day; 24:00 also ends the active hours
    SettingRange minute{0, 59};
    SettingRange interval{1, 60};         // schedule interval, minutes or seconds
    SettingRange secondsInterval{3, 60};  // the schedule page's tighter limit for seconds
    SettingRange delaySeconds{0, 999};
    SettingRange printScale{1, 9999};  // percent
    SettingRange margin{0, 999};       // millimetres, each of the four
};

inline constexpr SettingRangeTable kRanges{};

}  // namespace vemaris
