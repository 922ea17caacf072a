#include "triggers/schedule_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vemaris {
namespace {

constexpr std::int64_t kMinutesPerDay = 1440;
constexpr std::int64_t kSecondsPerDay = 86400;

// 64-bit so that any value loaded from a damaged settings file stays defined arithmetic.
std::int64_t MinuteOfDay(int hour, int minute) {
    return 60 * static_cast<std::int64_t>(hour) + minute;
}

bool InWindow(std::int64_t pos, std::int64_t from, std::int64_t to, std::int64_t day) {
    if (from <= to) {
        return from <= pos && pos < to;
    }
    return (from <= pos && pos < day) || (0 <= pos && pos < to);
}

bool DueInWindow(std::int64_t pos, std::int64_t from, std::int64_t to, std::int64_t day,
                 std::int64_t interval) {
    if (interval < 1) {
        return false;
    }
    if (from <= to) {
        return (pos - from) % interval == 0;
    }
    if (from <= pos && pos < day) {
        return (pos - from) % interval == 0;
    }
    if (0 <= pos && pos < to) {
        // The count started before midnight and runs on.
        return (pos - from + day) % interval == 0;
    }
    return false;
}

}  // namespace

bool InActiveHours(const ScheduleSettings& rules, int hour, int minute) {
    return InWindow(MinuteOfDay(hour, minute), MinuteOfDay(rules.fromHour, rules.fromMinute),
                    MinuteOfDay(rules.toHour, rules.toMinute), kMinutesPerDay);
}

bool IsDue(const ScheduleSettings& rules, const CaptureTime& time) {
    const std::int64_t from = MinuteOfDay(rules.fromHour, rules.fromMinute);
    const std::int64_t to = MinuteOfDay(rules.toHour, rules.toMinute);
    const std::int64_t minute = MinuteOfDay(time.hour, time.minute);
    if (rules.unit == kScheduleUnitSeconds) {
        return DueInWindow(60 * minute + time.second, 60 * from, 60 * to, kSecondsPerDay,
                           rules.interval);
    }
    return DueInWindow(minute, from, to, kMinutesPerDay, rules.interval);
}

std::string FormatScheduleTime(int hour, int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

bool MatchesFixedTime(const std::vector<std::string>& times, int hour, int minute) {
    const std::string now = FormatScheduleTime(hour, minute);
    return std::find(times.begin(), times.end(), now) != times.end();
}

bool ScheduleFires(const ScheduleSettings& rules, const CaptureTime& time) {
    if (rules.enabled == 0) {
        return false;
    }
    if (rules.mode == kScheduleModeInterval) {
        return InActiveHours(rules, time.hour, time.minute) && IsDue(rules, time);
    }
    if (rules.mode == kScheduleModeFixedTimes) {
        return MatchesFixedTime(rules.times, time.hour, time.minute);
    }
    return false;  // an unknown mode from a damaged file never fires
}

bool ScheduleTimerIsPeriodic(const ScheduleSettings& rules) {
    return rules.mode == kScheduleModeInterval && rules.unit == kScheduleUnitSeconds;
}

int ScheduleTimerPeriodMs(const ScheduleSettings& rules, int currentSecond) {
    if (ScheduleTimerIsPeriodic(rules)) {
        return 1000;
    }
    // A leap second (60) would give 0 ms and a burst of ticks inside that second.
    const int second = std::clamp(currentSecond, 0, 59);
    return 60000 - 1000 * second;
}

}  // namespace vemaris
