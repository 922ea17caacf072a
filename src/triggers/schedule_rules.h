#pragma once
// The rules of the capture schedule, as pure functions of the schedule record and a wall-clock
// time (of which the hour, minute and second count). The scheduler keeps no state between
// ticks: every tick asks these functions again.
#include <string>
#include <vector>

#include "platform/capture_time.h"
#include "settings/settings.h"

namespace vemaris {


// The record is used as loaded: its values come straight from the settings file and are not
// trusted, so every function below copes with any int.

// Inside the active hours [from, to); a window whose end is earlier than its start wraps past
// midnight, and start == end is empty.
bool InActiveHours(const ScheduleSettings& rules, int hour, int minute);

// The interval count, measured from the start of the active hours (and running on across midnight
// in a wrapped window), hits this minute (unit minutes) or this second (unit seconds).
// An interval below 1 is never due.
bool IsDue(const ScheduleSettings& rules, const CaptureTime& time);

// "%02d:%02d" of the time, the form the fixed-times list stores.
std::string FormatScheduleTime(int hour, int minute);

// Some entry of `times` equals the current "HH:MM" byte for byte.
bool MatchesFixedTime(const std::vector<std::string>& times, int hour, int minute);

// Whether the tick at `time` runs a capture: nothing when disabled; interval mode needs the
// active hours and a due minute or second; fixed-times mode ignores the active hours.
bool ScheduleFires(const ScheduleSettings& rules, const CaptureTime& time);

// Seconds mode keeps one periodic 1-second timer; every other mode is a chain of single ticks.
bool ScheduleTimerIsPeriodic(const ScheduleSettings& rules);

// Period in milliseconds to arm the schedule timer with, given the current second of the minute:
// 1000 in seconds mode, else the time to just after the start of the next minute.
int ScheduleTimerPeriodMs(const ScheduleSettings& rules, int currentSecond);

}  // namespace vemaris
