/*
 * Records notifications and commands posted to windows, and passes those addressed to its own
 * window straight to the matching handler inside post() or postCommand(). deliver() and
 * deliverBusy() let a test inject messages from outside. A post succeeds for any target except
 * kNoWindow, whether or not a window exists there.
 */
#pragma once
#include <vector>

#include "platform/notify.h"

namespace vemaris::platform::fake {

class FakeNotify : public NotifyChannel {
public:
    struct Posted {
        WindowId target;
        std::uint32_t wParam, lParam;
    };
    WindowId own = 0x400001;
    std::vector<Posted> posted;
    Handler handler;
    Handler busyHandler;
    Handler commandHandler;
    std::vector<Posted> commands;  // wParam = the command

    WindowId ownWindow() override { return own; }
    void setHandler(Handler h) override { handler = std::move(h); }
    void setBusyHandler(Handler h) override { busyHandler = std::move(h); }
    bool post(WindowId target, std::uint32_t w, std::uint32_t l) override {
        posted.push_back({target, w, l});
        // The handler runs before post() returns, so the code under test receives its own message
        // at once, re-entrantly.
        if (target == own && handler) handler(w, l);
        return target != kNoWindow;
    }
    void setCommandHandler(Handler h) override { commandHandler = std::move(h); }
    bool postCommand(WindowId target, std::uint32_t command) override {
        // Commands carry no lParam, so 0 is recorded in its place.
        commands.push_back({target, command, 0});
        if (target == own && commandHandler) commandHandler(command, 0);
        return target != kNoWindow;
    }
    // Test side: a notification arrives.
    void deliver(std::uint32_t w, std::uint32_t l) {
        if (handler) handler(w, l);
    }
    // Test side: the hook reports a key held by another program.
    void deliverBusy(std::uint32_t virtualKey, std::uint32_t flags) {
        if (busyHandler) busyHandler(virtualKey, flags);
    }
};

} // namespace vemaris::platform::fake
