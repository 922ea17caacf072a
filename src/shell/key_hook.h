#pragma once
// The keyboard hook as the main window drives it: libkeytap in the program, a recorder in tests.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/windows.h"

namespace vemaris::shell {

class KeyHook {
public:
    virtual ~KeyHook() = default;
    virtual void setHotKey(int keyMode, std::uint16_t virtualKey, std::uint16_t modifiers) = 0;
    virtual void start(platform::WindowId window) = 0;
    virtual void end() = 0;
    // Called once when the desktop offers no way to have a key at all (a Wayland desktop
    // without the global-shortcuts portal); the X hook never calls it.
    virtual void setUnavailableHandler(std::function<void()> handler) { (void)handler; }
};

// The hook of libkeytap.so (SetHotKey, HookStart, HookEnd).
std::unique_ptr<KeyHook> MakeKeytapHook();

}  // namespace vemaris::shell
