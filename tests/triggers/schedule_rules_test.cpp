/*
 * Checks the schedule decision ScheduleFires against an independent walk over every minute, or
 * every second, of a day, for active-hour windows that are plain, wrapped across midnight, empty
 * or whole-day. Interval builds enabled interval-mode rules, At builds a clock reading of which
 * only the time of day matters, and FiringMinutes runs the decision over the 1440 minutes of a day
 * and collects the hits as "HH:MM". Further tests pin the active-hours predicate, fixed-times
 * mode, disabled and damaged rules, and the timer period and kind that the caller arms between
 * ticks.
 */
#include "triggers/schedule_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vemaris {
namespace {

// These sizes are used both for the model's array and for the loops that visit every minute or
// second of the day.
constexpr int kDayMinutes = 1440;
constexpr int kDaySeconds = 86400;

// A clock reading on an ordinary day; the rules look at its time of day only.
CaptureTime At(int hour, int minute, int second) { return {2024, 3, 9, hour, minute, second, 6, 0}; }

// Fields that are not set here keep the defaults of ScheduleSettings.
ScheduleSettings Interval(int fromHour, int fromMinute, int toHour, int toMinute, int unit,
                       int interval) {
    ScheduleSettings r;
    r.enabled = 1;
    r.mode = kScheduleModeInterval;
    r.fromHour = fromHour;
    r.fromMinute = fromMinute;
    r.toHour = toHour;
    r.toMinute = toMinute;
    r.unit = unit;
    r.interval = interval;
    return r;
}

// Independent model: walk the active hours from their start, one unit at a time, across midnight
// when the window wraps, and mark every interval-th step.
std::vector<bool> WalkFirings(int from, int to, int day, int interval) {
    std::vector<bool> fires(static_cast<size_t>(day), false);
    // The window wraps when its start lies after its end; for example, 22:00 to 02:00 is 1320 >
    // 120. When the start equals the end, the first check below stops the walk at once, so the
    // window is empty.
    bool beforeMidnight = from > to;
    int pos = from;
    for (int step = 0;; ++pos, ++step) {
        // At the end of the day a non-wrapped window, such as one ending at 1440, stops here. A
        // wrapped window goes on from 0 and from then on stops at its end. A start of 24:00 (1440)
        // lands here at once and starts counting from midnight.
        if (pos == day) {
            if (!beforeMidnight) break;
            pos = 0;
            beforeMidnight = false;
        }
        // The end itself is excluded: 09:00 to 17:00 never marks 17:00.
        if (!beforeMidnight && pos >= to) break;
        // The step counts from the window's start and does not restart at midnight. For example,
        // 22:00 every 45 marks 22:00, 22:45 and 23:30, and then step 135 falls at 00:15.
        if (step % interval == 0) fires[static_cast<size_t>(pos)] = true;
    }
    return fires;
}

// The output is zero-padded, as the expected lists such as "08:30" show.
std::string Hhmm(int minuteOfDay) { return FormatScheduleTime(minuteOfDay / 60, minuteOfDay % 60); }

// Runs the tick decision over every minute of a day; returns the firing minutes as "HH:MM".
std::vector<std::string> FiringMinutes(const ScheduleSettings& rules) {
    std::vector<std::string> out;
    for (int b = 0; b < kDayMinutes; ++b) {
        if (ScheduleFires(rules, At(b / 60, b % 60, 0))) out.push_back(Hhmm(b));
    }
    return out;
}

struct WindowCase {
    const char* name;
    int fromHour, fromMinute, toHour, toMinute, interval;
};

// "noon_to_midnight_as_00_00" wraps because 720 > 0 and so covers 12:00 to 23:59.
// "almost_whole_day_wrapped" (810 > 809) leaves out only 13:29. "end_of_day_to_end_of_day" and
// "midnight_to_midnight" are both empty.
const WindowCase kWindows[] = {
    {"defaults_whole_day_hourly", 0, 0, 24, 0, 60},
    {"whole_day_every_7", 0, 0, 24, 0, 7},
    {"whole_day_every_1", 0, 0, 24, 0, 1},
    {"office_hours_every_30", 9, 0, 17, 0, 30},
    {"wrapped_22_to_02_every_45", 22, 0, 2, 0, 45},
    {"start_equals_end", 10, 0, 10, 0, 5},
    {"midnight_to_midnight", 0, 0, 0, 0, 1},
    {"end_of_day_to_end_of_day", 24, 0, 24, 0, 1},
    {"start_24_00_end_06_00", 24, 0, 6, 0, 15},
    {"two_minutes_across_midnight", 23, 59, 0, 1, 1},
    {"noon_to_midnight_as_00_00", 12, 0, 0, 0, 60},
    {"odd_window_every_13", 8, 17, 23, 3, 13},
    {"almost_whole_day_wrapped", 13, 30, 13, 29, 60},
    {"wrapped_every_59", 20, 11, 7, 42, 59},
};

// The case name becomes the test's suffix, so it must consist only of letters, digits and
// underscores.
std::string CaseName(const ::testing::TestParamInfo<WindowCase>& param) {
    return param.param.name;
}

class WholeDayMinutes : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WholeDayMinutes, EveryMinuteMatchesTheWalk) {
    const WindowCase& c = GetParam();
    const ScheduleSettings rules = Interval(c.fromHour, c.fromMinute, c.toHour, c.toMinute,
                                         kScheduleUnitMinutes, c.interval);
    const std::vector<bool> expected = WalkFirings(60 * c.fromHour + c.fromMinute,
                                                   60 * c.toHour + c.toMinute, kDayMinutes,
                                                   c.interval);
    for (int b = 0; b < kDayMinutes; ++b) {
        // In minutes mode the second of the tick must not matter.
        for (int s : {0, 31, 59}) {
            // ASSERT stops at the first mismatching minute instead of reporting thousands of them.
            ASSERT_EQ(ScheduleFires(rules, At(b / 60, b % 60, s)), expected[static_cast<size_t>(b)])
                << Hhmm(b) << ":" << s;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WholeDayMinutes, ::testing::ValuesIn(kWindows),
                         CaseName);

class WholeDaySeconds : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WholeDaySeconds, EverySecondMatchesTheWalk) {
    const WindowCase& c = GetParam();
    const ScheduleSettings rules = Interval(c.fromHour, c.fromMinute, c.toHour, c.toMinute,
                                         kScheduleUnitSeconds, c.interval);
    const std::vector<bool> expected = WalkFirings(3600 * c.fromHour + 60 * c.fromMinute,
                                                   3600 * c.toHour + 60 * c.toMinute, kDaySeconds,
                                                   c.interval);
    for (int t = 0; t < kDaySeconds; ++t) {
        // The reading is split from seconds since midnight; for example, t = 3661 gives 01:01:01.
        const CaptureTime time = At(t / 3600, t / 60 % 60, t % 60);
        ASSERT_EQ(ScheduleFires(rules, time), expected[static_cast<size_t>(t)])
            << Hhmm(t / 60) << ":" << time.second;
    }
}

const WindowCase kSecondWindows[] = {
    {"from_09_every_10", 9, 0, 17, 0, 10},
    {"whole_day_every_3", 0, 0, 24, 0, 3},
    {"whole_day_every_60", 0, 0, 24, 0, 60},
    {"wrapped_every_7", 22, 0, 2, 0, 7},
    {"start_24_00_every_11", 24, 0, 1, 0, 11},
    {"start_equals_end", 5, 5, 5, 5, 3},
};

INSTANTIATE_TEST_SUITE_P(Windows, WholeDaySeconds, ::testing::ValuesIn(kSecondWindows),
                         CaseName);

// The list is in clock order. 23:30 + 45 gives 00:15, then 01:00 and 01:45; the next step, 02:30,
// lies past the end.
TEST(ScheduleRules, WrappedWindowCountsOnAcrossMidnight) {
    EXPECT_EQ(FiringMinutes(Interval(22, 0, 2, 0, kScheduleUnitMinutes, 45)),
              (std::vector<std::string>{"00:15", "01:00", "01:45", "22:00", "22:45", "23:30"}));
}

// 480 active minutes every 30 give 16 firings, from 09:00 to 16:30, because 17:00 is excluded.
TEST(ScheduleRules, WindowEndIsExcludedAndPhaseRestartsAtStart) {
    const auto fired = FiringMinutes(Interval(9, 0, 17, 0, kScheduleUnitMinutes, 30));
    ASSERT_EQ(fired.size(), 16u);
    EXPECT_EQ(fired.front(), "09:00");
    EXPECT_EQ(fired.back(), "16:30");

    // Every 7 minutes over the whole day: 23:55 is the last, then 00:00 again (1440 is not a
    // multiple of 7, yet the day starts a new count).
    const auto seven = FiringMinutes(Interval(0, 0, 24, 0, kScheduleUnitMinutes, 7));
    // Steps 0 to 205 fit into 1440 minutes, since 205 * 7 = 1435, which is 23:55; that makes 206
    // firings.
    ASSERT_EQ(seven.size(), 206u);
    EXPECT_EQ(seven.front(), "00:00");
    EXPECT_EQ(seven.back(), "23:55");
}

// 16:59:50 is 28790 seconds after the start, which is a multiple of 10, and is therefore the last
// firing.
TEST(ScheduleRules, SecondsModeLastFiringIsInTheMinuteBeforeTheEnd) {
    const ScheduleSettings rules = Interval(9, 0, 17, 0, kScheduleUnitSeconds, 10);
    EXPECT_TRUE(ScheduleFires(rules, At(9, 0, 0)));
    EXPECT_TRUE(ScheduleFires(rules, At(9, 0, 10)));
    EXPECT_FALSE(ScheduleFires(rules, At(9, 0, 5)));
    EXPECT_TRUE(ScheduleFires(rules, At(16, 59, 50)));
    EXPECT_FALSE(ScheduleFires(rules, At(17, 0, 0)));
}

TEST(ScheduleRules, ActiveHoursPredicate) {
    struct Case {
        int fromHour, fromMinute, toHour, toMinute, hour, minute;
        bool inside;
    };
    const Case cases[] = {
        {9, 0, 17, 0, 9, 0, true},    {9, 0, 17, 0, 16, 59, true}, {9, 0, 17, 0, 17, 0, false},
        {9, 0, 17, 0, 8, 59, false},  {0, 0, 24, 0, 0, 0, true},   {0, 0, 24, 0, 23, 59, true},
        {22, 0, 2, 0, 23, 59, true},  {22, 0, 2, 0, 0, 0, true},   {22, 0, 2, 0, 1, 59, true},
        {22, 0, 2, 0, 2, 0, false},   {22, 0, 2, 0, 21, 59, false}, {7, 0, 7, 0, 7, 0, false},
        {24, 0, 6, 0, 0, 0, true},    {24, 0, 6, 0, 6, 0, false},  {24, 0, 24, 0, 12, 0, false},
    };
    for (const Case& c : cases) {
        // Unit and interval do not matter to the predicate; only the window and the minute do.
        ScheduleSettings r = Interval(c.fromHour, c.fromMinute, c.toHour, c.toMinute, 0, 1);
        EXPECT_EQ(InActiveHours(r, c.hour, c.minute), c.inside)
            << FormatScheduleTime(c.fromHour, c.fromMinute) << "-"
            << FormatScheduleTime(c.toHour, c.toMinute) << " at "
            << FormatScheduleTime(c.hour, c.minute);
    }
}

TEST(ScheduleRules, FixedTimesFireOnceInTheirMinuteWhateverTheWindow) {
    ScheduleSettings r = Interval(10, 0, 10, 0, kScheduleUnitSeconds, 3);  // empty window
    r.mode = kScheduleModeFixedTimes;
    // Only exact "%02d:%02d" text matches: no unpadded, padded-with-space or 24:00 entries.
    r.times = {"08:30", "12:00", "8:30", "12:00 ", "24:00", "", "12:00"};
    // Unpadded, space-padded, 24:00 and empty entries never match. The duplicate "12:00" still
    // yields a single entry, because FiringMinutes visits each minute once.
    EXPECT_EQ(FiringMinutes(r), (std::vector<std::string>{"08:30", "12:00"}));
    // Any second of a listed minute fires, even in seconds unit. A single firing per minute
    // therefore depends on the minute-aligned one-shot period that ArmingPeriod shows for
    // fixed-times mode.
    EXPECT_TRUE(ScheduleFires(r, At(8, 30, 59)));

    r.times.clear();
    EXPECT_TRUE(FiringMinutes(r).empty());
}

TEST(ScheduleRules, IntervalModeIgnoresTheFixedTimesAndDisabledNeverFires) {
    ScheduleSettings r = Interval(0, 0, 24, 0, kScheduleUnitMinutes, 60);
    r.times = {"08:30"};
    EXPECT_FALSE(ScheduleFires(r, At(8, 30, 0)));
    EXPECT_TRUE(ScheduleFires(r, At(8, 0, 0)));

    // Once disabled, neither mode fires, not even with a listed time.
    r.enabled = 0;
    EXPECT_TRUE(FiringMinutes(r).empty());
    r.mode = kScheduleModeFixedTimes;
    EXPECT_TRUE(FiringMinutes(r).empty());
}

// Values loaded from a damaged settings file must neither crash nor fire at random.
TEST(ScheduleRules, DamagedValuesAreHarmless) {
    // Zero and negative intervals, INT_MIN included, must give no firings in either unit.
    for (int interval : {0, -1, -60, INT_MIN}) {
        for (int unit : {kScheduleUnitMinutes, kScheduleUnitSeconds}) {
            EXPECT_TRUE(FiringMinutes(Interval(0, 0, 24, 0, unit, interval)).empty()) << interval;
        }
    }
    // These window bounds are far outside any clock range; the loop checks only that the decision
    // returns, and ignores its result.
    ScheduleSettings huge = Interval(INT_MAX, INT_MAX, INT_MIN, INT_MIN, kScheduleUnitSeconds, 7);
    for (int b = 0; b < kDayMinutes; ++b) {
        (void)ScheduleFires(huge, At(b / 60, b % 60, 0));
    }
    ScheduleSettings unknownMode = Interval(0, 0, 24, 0, kScheduleUnitMinutes, 1);
    // An unknown mode fires nothing, even with a matching time and a whole-day window.
    unknownMode.mode = 2;
    unknownMode.times = {"00:00"};
    EXPECT_TRUE(FiringMinutes(unknownMode).empty());
}

// Only interval mode with seconds unit ticks periodically, every 1000 ms. Every other case arms a
// one-shot period to the next minute boundary: second 0 gives 60000, second 1 gives 59000, second
// 59 gives 1000, and second 30 gives 30000. An out-of-range second acts like the nearest valid
// one: 60 gives 1000 and -3 gives 60000.
TEST(ScheduleRules, ArmingPeriod) {
    struct Case {
        int mode, unit, second, periodMs;
        bool periodic;
    };
    const Case cases[] = {
        {0, 1, 0, 1000, true},     {0, 1, 37, 1000, true},   {0, 0, 0, 60000, false},
        {0, 0, 1, 59000, false},   {0, 0, 59, 1000, false},  {1, 0, 30, 30000, false},
        {1, 1, 30, 30000, false},  {0, 0, 60, 1000, false},  {0, 0, -3, 60000, false},
        {5, 1, 15, 45000, false},
    };
    for (const Case& c : cases) {
        ScheduleSettings r;
        r.mode = c.mode;
        r.unit = c.unit;
        EXPECT_EQ(ScheduleTimerPeriodMs(r, c.second), c.periodMs)
            << c.mode << "/" << c.unit << "/" << c.second;
        EXPECT_EQ(ScheduleTimerIsPeriodic(r), c.periodic);
    }
}

}  // namespace
}  // namespace vemaris
