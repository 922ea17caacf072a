/*
 * Setters that check a value before storing it: the schedule ones test it against the shared range
 * table or the known enum values and return false, leaving the field unchanged, when it fails;
 * SetNextNumber instead wraps an overlong number to 1.
 */
#include "settings/settings.h"

#include "settings/setting_ranges.h"

namespace vemaris {
namespace {

// 24:00 is allowed as the end of the day only.
bool IsTimeOfDay(std::int32_t hour, std::int32_t minute) {
    // Hour 24 passes only with minute 0, so 24:30 fails both tests.
    return (kRanges.hour.Contains(hour) && kRanges.minute.Contains(minute)) || (hour == 24 && minute == 0);
}

}  // namespace

void SaveSettings::SetNextNumber(std::int32_t n) {
    const auto width = static_cast<std::int64_t>(std::to_string(n).size());
    // With digits 5, 123456 has six characters and becomes 1, while -1234 has five and is kept.
    nextNumber = width > digits ? 1 : n;
}

bool ScheduleSettings::SetMode(std::int32_t value) {
    if (value != kScheduleModeInterval && value != kScheduleModeFixedTimes) return false;
    mode = value;
    return true;
}

bool ScheduleSettings::SetFromTime(std::int32_t hour, std::int32_t minute) {
    if (!IsTimeOfDay(hour, minute)) return false;
    fromHour = hour;
    fromMinute = minute;
    return true;
}

bool ScheduleSettings::SetToTime(std::int32_t hour, std::int32_t minute) {
    if (!IsTimeOfDay(hour, minute)) return false;
    toHour = hour;
    toMinute = minute;
    return true;
}

bool ScheduleSettings::SetInterval(std::int32_t value) {
    if (!kRanges.interval.Contains(value)) return false;
    interval = value;
    return true;
}

bool ScheduleSettings::SetUnit(std::int32_t value) {
    if (value != kScheduleUnitMinutes && value != kScheduleUnitSeconds) return false;
    unit = value;
    return true;
}

void ScheduleSettings::SetTimes(const std::vector<std::string>& list) { times = list; }

}  // namespace vemaris
