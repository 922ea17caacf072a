#pragma once
// The capture key of Wayland sessions: a global shortcut of the desktop portal.
#include <QList>
#include <cstdint>
#include <memory>

#include "platform/notify.h"
#include "platform/qt/portal.h"
#include "shell/key_hook.h"

namespace vemaris::shell {

// Shortcut ids; the window one stands for Alt + Print Screen of the Windows-standard keys.
inline constexpr const char* kShortcutCapture = "capture";
inline constexpr const char* kShortcutCaptureWindow = "capture-window";

// The shortcuts a key setting asks the desktop for, with their preferred triggers in the
// shortcuts syntax ("CTRL+ALT+c"). No shortcut for a user key the table does not know.
QList<platform::qt::PortalShortcut> CaptureShortcuts(int keyMode, std::uint16_t virtualKey, std::uint16_t modifiers);

// Reports an activated shortcut the way the X key hook does: the notification to the main
// window, Alt in wParam for the window shortcut.
std::unique_ptr<KeyHook> MakePortalKeyHook(platform::NotifyChannel& notify);

}  // namespace vemaris::shell
