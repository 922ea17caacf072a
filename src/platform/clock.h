#pragma once
// The wall clock. Everything that reads the time of the moment (the schedule tick, the capture,
// the stamp preview of the settings sheet) reads it here, so tests set one fake.
#include "platform/capture_time.h"

namespace vemaris::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // The current local date and time.
    virtual CaptureTime now() const = 0;
};

} // namespace vemaris::platform
