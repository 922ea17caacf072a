#pragma once
// What the settings sheet and its pages reach outside themselves. The caller owns every
// service; the sheet only borrows them for its lifetime.
#include <functional>

namespace vemaris {
namespace platform {
class Clock;
class Messages;
class Dialogs;
class Shell;
class Files;
class Screen;
class Sound;
class SystemInfo;
}

struct SheetServices {
    platform::Messages* messages = nullptr;
    platform::Dialogs* dialogs = nullptr;
    platform::Shell* shell = nullptr;
    platform::Files* files = nullptr;
    platform::Screen* screen = nullptr;
    platform::Sound* sound = nullptr;
    // User, computer and system names for the stamp preview.
    platform::SystemInfo* system = nullptr;
    // The main window's help procedure, called with a context number.
    std::function<void(int context)> help;
    // The current local time, for the stamp previews and the sample names.
    platform::Clock* clock = nullptr;
};

} // namespace vemaris
