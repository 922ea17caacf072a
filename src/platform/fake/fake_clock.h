#pragma once
#include <functional>

#include "platform/clock.h"

namespace vemaris::platform::fake {

// Reads `time`, which the test sets; `onRead` (when set) runs before each reading answers, so a
// test can let the clock move on from inside the code under test.
class FakeClock : public Clock {
public:
    CaptureTime time{2024, 3, 9, 7, 5, 4, 6, 0};  // a Saturday
    std::function<void()> onRead;
    CaptureTime now() const override {
        if (onRead) onRead();
        return time;
    }
};

} // namespace vemaris::platform::fake
