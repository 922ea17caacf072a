/*
 * Builds a Desktop whose slots each hold a fake, next to typed pointers to the same objects. Each
 * pointer member is set by put(), which creates the fake, moves its ownership into the matching
 * Desktop slot and returns its address. The pointers address the fakes themselves, so they stay
 * valid for as long as whatever owns those unique_ptrs keeps them, even after desktop is moved
 * elsewhere.
 */
#pragma once
// A Desktop filled with fakes; the typed pointers let a test script and inspect them.
#include "platform/desktop.h"
#include "platform/fake/fake_automation.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_cursor.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_help.h"
#include "platform/fake/fake_instance.h"
#include "platform/fake/fake_messages.h"
#include "platform/fake/fake_notify.h"
#include "platform/fake/fake_printer.h"
#include "platform/fake/fake_screen.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_sound.h"
#include "platform/fake/fake_sysinfo.h"
#include "platform/fake/fake_text.h"
#include "platform/fake/fake_timers.h"
#include "platform/fake/fake_tray.h"
#include "platform/fake/fake_windows.h"

namespace vemaris::platform::fake {

struct FakeDesktop {
    // Declared first, so it is constructed before the pointer members below fill its slots.
    Desktop desktop;
    FakeSystemInfo* sysinfo = put<FakeSystemInfo>(desktop.sysinfo);
    FakeClock* clock = put<FakeClock>(desktop.clock);
    FakeFiles* files = put<FakeFiles>(desktop.files);
    FakeInstanceLock* instance = put<FakeInstanceLock>(desktop.instance);
    FakeScreen* screen = put<FakeScreen>(desktop.screen);
    FakeWindows* windows = put<FakeWindows>(desktop.windows);
    FakeCursor* cursor = put<FakeCursor>(desktop.cursor);
    FakeMessages* messages = put<FakeMessages>(desktop.messages);
    FakeClipboard* clipboard = put<FakeClipboard>(desktop.clipboard);
    FakeDialogs* dialogs = put<FakeDialogs>(desktop.dialogs);
    FakeText* text = put<FakeText>(desktop.text);
    FakeTimers* timers = put<FakeTimers>(desktop.timers);
    FakeNotify* notify = put<FakeNotify>(desktop.notify);
    FakeTray* tray = put<FakeTray>(desktop.tray);
    FakeShell* shell = put<FakeShell>(desktop.shell);
    FakeSound* sound = put<FakeSound>(desktop.sound);
    FakeHelp* help = put<FakeHelp>(desktop.help);
    FakeAutomation* automation = put<FakeAutomation>(desktop.automation);
    FakePrinters* printers = put<FakePrinters>(desktop.printers);

private:
    template <class Fake, class Iface>
    static Fake* put(std::unique_ptr<Iface>& slot);
};

// Makes one Fake, keeps its raw address and then hands ownership to slot, replacing anything the
// slot held; Fake must derive from Iface for the move to convert.
template <class Fake, class Iface>
Fake* FakeDesktop::put(std::unique_ptr<Iface>& slot) {
    auto f = std::make_unique<Fake>();
    Fake* raw = f.get();
    slot = std::move(f);
    return raw;
}

} // namespace vemaris::platform::fake
