#pragma once
// The registered message "vemaris_msg": a notification with two 32-bit values posted to a
// window, used by the keyboard hook to report a capture key.
#include <cstdint>
#include <functional>

#include "platform/windows.h"

namespace vemaris::platform {

constexpr const char* kNotifyMessageName = "vemaris_msg";
// The hook's report that a capture key is held by another program: wParam the virtual-key
// code, lParam the hot-key flags.
constexpr const char* kKeyBusyMessageName = "vemaris_key_busy";
// A command for a running copy from a later start ("--capture", "--settings"): wParam the
// command id of the tray menu.
constexpr const char* kCommandMessageName = "vemaris_command";

class NotifyChannel {
public:
    using Handler = std::function<void(std::uint32_t wParam, std::uint32_t lParam)>;
    virtual ~NotifyChannel() = default;
    // The window the notifications are addressed to (the main window).
    virtual WindowId ownWindow() = 0;
    // Called for every notification that reaches the own window.
    virtual void setHandler(Handler handler) = 0;
    // Called for every key-busy report that reaches the own window.
    virtual void setBusyHandler(Handler handler) = 0;
    virtual bool post(WindowId target, std::uint32_t wParam, std::uint32_t lParam) = 0;
    // Called for every command that reaches the own window.
    virtual void setCommandHandler(Handler handler) = 0;
    virtual bool postCommand(WindowId target, std::uint32_t command) = 0;
};

} // namespace vemaris::platform
