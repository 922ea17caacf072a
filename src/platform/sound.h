#pragma once
// A sound player: one file at a time, asynchronous; every error is silent (returned only).
#include <string>

namespace vemaris::platform {

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing the file and returns at once; false when it cannot be played.
    virtual bool play(const std::string& path) = 0;
    // Stops and closes what `play` started; nothing when nothing is open.
    virtual void close() = 0;
    // The desktop's standard beep.
    virtual void beep() = 0;
};

} // namespace vemaris::platform
