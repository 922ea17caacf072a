/*
 * Records what the code under test asks of the automation bus, and keeps the handlers given to
 * serve() so a test can later fire create() or release() as if a controller acted.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/automation.h"

namespace vemaris::platform::fake {

class FakeAutomation : public AutomationBus {
public:
    std::vector<std::string> registered;  // executables registered
    int serveCalls = 0;
    bool serveResult = true;
    Handlers handlers;

    bool registerServer(const std::string& exe) override {
        registered.push_back(exe);
        return true;
    }
    // Each call replaces the handlers kept from any earlier call and answers serveResult.
    bool serve(Handlers h) override {
        ++serveCalls;
        handlers = std::move(h);
        return serveResult;
    }
    // Test side: a controller creates / releases an object.
    void create() { if (handlers.objectCreated) handlers.objectCreated(); }
    void release() { if (handlers.objectReleased) handlers.objectReleased(); }
};

} // namespace vemaris::platform::fake
