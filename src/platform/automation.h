#pragma once
// The automation server "Vemaris.Application" on the session bus.
#include <functional>
#include <string>

namespace vemaris::platform {

constexpr const char* kAutomationName = "Vemaris.Application";

class AutomationBus {
public:
    struct Handlers {
        std::function<void()> objectCreated;   // a controller created an object
        std::function<void()> objectReleased;  // it released it, or left the bus
    };
    virtual ~AutomationBus() = default;
    // Writes (refreshes) the activation entry that starts `executable` with -Embedding.
    virtual bool registerServer(const std::string& executable) = 0;
    // Claims the name and serves object creation; false when the bus or the name is unavailable.
    virtual bool serve(Handlers handlers) = 0;
};

} // namespace vemaris::platform
