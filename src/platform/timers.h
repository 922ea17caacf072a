#pragma once
// Window timers by numeric id: a timer repeats until killed; 0 ms fires as soon as possible.
#include <functional>

namespace vemaris::platform {

class Timers {
public:
    using Handler = std::function<void(int id)>;
    virtual ~Timers() = default;
    // Starts the timer `id`, replacing one of the same id.
    virtual void set(int id, int intervalMs) = 0;
    virtual void kill(int id) = 0;
    virtual void setHandler(Handler handler) = 0;
};

} // namespace vemaris::platform
