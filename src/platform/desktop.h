#pragma once
// Every platform service in one bundle, handed to the shell at start-up. The real bundle is
// made by makeDesktop() in platform/qt; tests fill one with fakes.
#include <memory>

#include "platform/automation.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/instance.h"
#include "platform/messages.h"
#include "platform/notify.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "platform/text.h"
#include "platform/timers.h"
#include "platform/tray.h"
#include "platform/windows.h"

namespace vemaris::platform {

struct Desktop {
    std::unique_ptr<SystemInfo> sysinfo;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Files> files;
    std::unique_ptr<InstanceLock> instance;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<Windows> windows;
    std::unique_ptr<Cursor> cursor;
    std::unique_ptr<Messages> messages;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<Timers> timers;
    std::unique_ptr<NotifyChannel> notify;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Sound> sound;
    std::unique_ptr<Help> help;
    std::unique_ptr<AutomationBus> automation;
    std::unique_ptr<Printers> printers;
};

} // namespace vemaris::platform
