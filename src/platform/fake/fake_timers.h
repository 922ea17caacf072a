#pragma once
#include <map>
#include <vector>

#include "platform/timers.h"

namespace vemaris::platform::fake {

// Timers that fire only when the test says so.
class FakeTimers : public Timers {
public:
    std::map<int, int> running;  // id -> interval ms
    std::vector<int> killed;
    Handler handler;

    void set(int id, int ms) override { running[id] = ms; }
    void kill(int id) override {
        killed.push_back(id);
        running.erase(id);
    }
    void setHandler(Handler h) override { handler = std::move(h); }
    bool isRunning(int id) const { return running.count(id) != 0; }
    // Test side: fire `id` once if it is running; true when it fired.
    bool fire(int id) {
        if (!isRunning(id) || !handler) return false;
        handler(id);
        return true;
    }
};

} // namespace vemaris::platform::fake
