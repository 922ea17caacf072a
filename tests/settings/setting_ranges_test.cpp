// The table of ranges: the edit widths the pages take from it, its arithmetic at the int
// extremes, and the schedule setters accepting exactly its rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "settings/setting_ranges.h"
#include "settings/settings.h"

namespace vemaris {
namespace {

// Judged by the three direct checks below, Width counts the decimal digits of max: 9 gives 1, 10
// gives 2 and the int32 maximum gives 10. The min ≥ 0 check keeps a minus sign out of that count.
TEST(SettingRanges, EachRowGivesItsEditsWidth) {
    struct Case {
        const char* name;
        SettingRange range;
        int width;  // characters the page's edit takes
    };
    const Case cases[] = {
        {"rectangle entry", kRanges.userRectEntry, 4},
        {"JPEG quality", kRanges.jpegQuality, 3},
        {"digits", kRanges.digits, 1},
        {"hour", kRanges.hour, 2},
        {"minute", kRanges.minute, 2},
        {"interval", kRanges.interval, 2},
        {"seconds interval", kRanges.secondsInterval, 2},
        {"delay seconds", kRanges.delaySeconds, 3},
        {"print scale", kRanges.printScale, 4},
        {"margin", kRanges.margin, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.range.min, 0);
        EXPECT_LE(c.range.min, c.range.max);
        EXPECT_EQ(c.range.Width(), c.width);
    }
    EXPECT_EQ((SettingRange{0, 9}).Width(), 1);
    EXPECT_EQ((SettingRange{0, 10}).Width(), 2);
    EXPECT_EQ((SettingRange{0, std::numeric_limits<std::int32_t>::max()}).Width(), 10);
}

// Contains and Clamp take 64-bit values, so input far outside int32, such as 1 << 40 or the int64
// extremes, must neither wrap nor overflow. It is refused and clamped to the nearer bound, 1 or 8.
TEST(SettingRanges, ContainsAndClampAtTheIntExtremes) {
    constexpr SettingRange r{1, 8};
    constexpr std::int64_t kLow = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t value;
        bool contained;
        std::int32_t clamped;
    };
    const Case cases[] = {{kLow, false, 1}, {-1, false, 1}, {0, false, 1}, {1, true, 1}, {5, true, 5},
                          {8, true, 8},     {9, false, 8},  {std::int64_t{1} << 40, false, 8}, {kHigh, false, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.value), c.contained) << c.value;
        EXPECT_EQ(r.Clamp(c.value), c.clamped) << c.value;
    }
}

TEST(SettingRanges, ScheduleSettersAcceptExactlyTheTablesTimesAndIntervals) {
    // Hour runs -1..25 and minute -1..60, one step past every edge of the hour and minute rows on
    // both sides.
    for (int hour = -1; hour <= 25; ++hour) {
        for (int minute = -1; minute <= 60; ++minute) {
            // 24:00 is accepted beyond the hour row while 24:01 and 25:00 are not, and both
            // setters keep the same rule.
            const bool expected = (kRanges.hour.Contains(hour) && kRanges.minute.Contains(minute)) ||
                                  (hour == 24 && minute == 0);
            ScheduleSettings s;
            EXPECT_EQ(s.SetFromTime(hour, minute), expected) << hour << ":" << minute;
            EXPECT_EQ(s.SetToTime(hour, minute), expected) << hour << ":" << minute;
        }
    }
    // The loop runs from one below min to one above max, so both boundaries and both rejections
    // are exercised.
    for (int interval = kRanges.interval.min - 1; interval <= kRanges.interval.max + 1; ++interval) {
        ScheduleSettings s;
        EXPECT_EQ(s.SetInterval(interval), kRanges.interval.Contains(interval)) << interval;
    }
}

}  // namespace
}  // namespace vemaris
