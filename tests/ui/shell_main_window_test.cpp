// The hidden main window with the fake desktop: start-up, tray menu states, toggles, the
// properties flow, captures, help, exit and shutdown.
// GCC 12 at -O2 sees a null dereference in std::vector::insert inlined into the fake windows.
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <climits>
#include <memory>

#include "platform/fake/fake_desktop.h"
#include "shell/icon_menu.h"
#include "shell/shell_ids.h"
#include "shell/vemaris_dlg.h"
#include "shell_test_support.h"

namespace vemaris::shell {
namespace {

using platform::fake::FakeDesktop;
using test::HookCall;

// Returns the file's raw bytes, or an empty array when it cannot be opened. Tests compare a read
// taken before an action with one taken after it, to show that the action wrote nothing.
QByteArray ReadFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own temporary folder holding the settings path. Start saves the prepared
// settings there and builds the window wired to the fakes below. The remaining fields record what
// the window asked of those services, so tests can check order and arguments.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // test::App() runs before any Qt object is made. ASSERT_TRUE stops the test when the
        // temporary folder could not be created.
        test::App();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        // This is the path Start writes and the window is given, so the window loads exactly the
        // prepared values.
        path = folder + "/Vemaris.Dat";
    }

    // A settings file written from `prepare`, then the window made and initialised.
    void Start(const std::function<void(AppSettings&)>& prepare = {}) {
        // Settings start from their defaults for the folder; `prepare` changes only what a case
        // needs before the file is saved.
        AppSettings s(folder);
        if (prepare) prepare(s);
        ASSERT_TRUE(s.SaveSettingsFile(path));
        // The file is saved before the window exists, so the window's own load sees the prepared
        // values.
        dlg = std::make_unique<CVemarisDlg>(folder, path);
        // Every service points at a fixture-owned object. The fixture therefore has to outlive
        // dlg.
        ShellServices sv;
        sv.desktop = &fake.desktop;
        sv.keyHook = &hook;
        sv.sheet = &sheet;
        // Counts About runs and lets a test look at the menu while About is open.
        sv.runAbout = [this](QWidget*) {
            ++aboutRuns;
            if (whileAboutOpen) whileAboutOpen();
        };
        // Records the automatic flag and the Alt flag in two parallel vectors, one entry per
        // capture. captureJobHook lets a test act inside a running capture, for the re-entrancy
        // cases.
        sv.capture.captureJob = [this](bool automatic, bool altKey) {
            captures.push_back(automatic);
            captureAlt.push_back(altKey);
            if (captureJobHook) captureJobHook();
        };
        sv.capture.stopAlarm = [this] {
            if (onStopAlarm) onStopAlarm();
        };
        // Stands in for showing the popup. It remembers the menu, then returns the action for
        // chooseCommand, or nullptr when chooseCommand is 0, as if the menu were dismissed.
        sv.popupMenu = [this](QMenu* m, QPoint) -> QAction* {
            shownMenu = m;
            return chooseCommand ? CIconMenuFind(m, chooseCommand) : nullptr;
        };
        // Set before initDialog, so the default minute timer's first period runs to the next full
        // minute: 60000 - 15000 = 45000 ms.
        fake.clock->time.second = 15;
        dlg->attach(std::move(sv));
        dlg->initDialog();
    }

    // Depth-first search through the menu and its submenus. It returns the first action whose
    // command matches. An action that carries a submenu is only searched, never matched itself.
    static QAction* CIconMenuFind(QMenu* m, int command) {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                if (QAction* in = CIconMenuFind(a->menu(), command)) return in;
            } else if (CIconMenu::CommandOf(a) == command) {
                return a;
            }
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::string folder, path;
    // Assigned afresh in the table test; dlg is reset beforehand so no window still points into
    // the old object.
    FakeDesktop fake;
    test::RecordingHook hook;
    std::function<void()> captureJobHook;  // runs inside each capture
    test::ScriptedSheet sheet;
    std::function<void()> onStopAlarm;
    // Declared after the fakes, so it is destroyed first; its destructor still calls into the
    // hook, timers and tray.
    std::unique_ptr<CVemarisDlg> dlg;
    int aboutRuns = 0;
    std::function<void()> whileAboutOpen;
    std::vector<bool> captures;
    std::vector<bool> captureAlt;  // the Alt state handed with each capture
    QMenu* shownMenu = nullptr;
    // 0 means the popup closes with no choice.
    int chooseCommand = 0;
};

TEST_F(MainWindowTest, StartUpAddsIconStartsHookAndArmsScheduleTimer) {
    // One row per start-up shape: the settings change, then the expected tray icon, tooltip and
    // first schedule-timer period.
    struct Case {
        const char* name;
        std::function<void(AppSettings&)> prepare;
        int icon;
        std::string tooltip;
        int periodMs;
    };
    // Seconds unit gives a steady 1000 ms timer. The delay line joins the tooltip only while
    // keyboard capture is on. The period is still 45000 ms in the key-delay rows.
    const Case cases[] = {
        {"defaults", {}, kIconApp, "ヴェマリス", 60000 - 15000},
        {"schedule in seconds", [](AppSettings& s) { s.schedule.enabled = 1; s.schedule.unit = 1; },
         kIconSchedule, "ヴェマリス", 1000},
        {"key delay on", [](AppSettings& s) { s.captureKey.delayed = 1; s.captureKey.delaySeconds = 5; },
         kIconApp, "ヴェマリス\n時間差: 5秒", 45000},
        {"delay without keyboard capture",
         [](AppSettings& s) { s.captureKey.enabled = 0; s.captureKey.delayed = 1; s.captureKey.delaySeconds = 5; },
         kIconApp, "ヴェマリス", 45000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before Start, so the tray call list, timers and hook calls hold only this case's
        // start-up.
        fake = FakeDesktop{};
        hook.calls.clear();
        Start(c.prepare);
        ASSERT_EQ(fake.tray->calls.size(), 1u);
        EXPECT_EQ(fake.tray->calls[0].op, "add");
        EXPECT_EQ(fake.tray->icon, c.icon);
        EXPECT_EQ(fake.tray->tooltip, c.tooltip);
        EXPECT_EQ(fake.timers->running.at(kScheduleTimerId), c.periodMs);
        // Start-up sets the hot key first and then starts the hook, with no other hook call.
        ASSERT_EQ(hook.calls.size(), 2u);
        EXPECT_EQ(hook.calls[0].op, "setHotKey");
        EXPECT_EQ(hook.calls[1].op, "start");
        // Each case destroys its window before the next case replaces the fake.
        dlg.reset();
    }
}

// Builds the tray menu three times: idle, while the sheet is open and while About is open. Each
// open dialog greys out the others and Exit but leaves its own entry enabled.
TEST_F(MainWindowTest, TrayMenuShowsChecksAndGreyedItemsOfTheMoment) {
    Start([](AppSettings& s) {
        s.stamp.enabled = 1;
        s.print.enabled = 1;
        s.lastJpegFile = "/x/VM-00001.jpg";
    });
    // Maps each command to (checked, enabled) in the tray menu's first submenu. It records a
    // failure for any command not found there.
    auto states = [this](CIconMenu& menu) {
        std::map<int, std::pair<bool, bool>> out;  // command -> (checked, enabled)
        for (int cmd : {kCmdToggleStamp, kCmdToggleSchedule, kCmdToggleAlarm, kCmdTogglePrint, kCmdShowLatestBmp,
                        kCmdShowLatestJpeg, kCmdOpenBmpFolder, kCmdOpenJpegFolder, kCmdProperties, kCmdAbout,
                        kCmdExit, kCmdCapture, kCmdHelp}) {
            QAction* a = menu.FindAction(cmd);
            EXPECT_NE(a, nullptr) << cmd;
            if (a) out[cmd] = {a->isChecked(), a->isEnabled()};
        }
        return out;
    };
    auto idle = states(*dlg->buildTrayMenu()->SubMenu(0));
    EXPECT_TRUE(idle[kCmdToggleStamp].first);
    EXPECT_FALSE(idle[kCmdToggleSchedule].first);
    EXPECT_FALSE(idle[kCmdToggleAlarm].first);
    EXPECT_TRUE(idle[kCmdTogglePrint].first);
    // Only a JPEG path was prepared, so only show-latest-JPEG is enabled.
    EXPECT_FALSE(idle[kCmdShowLatestBmp].second);  // no BMP written yet
    EXPECT_TRUE(idle[kCmdShowLatestJpeg].second);
    for (int cmd : {kCmdOpenBmpFolder, kCmdOpenJpegFolder, kCmdProperties, kCmdAbout, kCmdExit, kCmdCapture, kCmdHelp})
        EXPECT_TRUE(idle[cmd].second) << cmd;

    std::map<int, std::pair<bool, bool>> duringSheet, duringAbout;
    // Cancelled, so opening the sheet here changes no settings.
    sheet.answerOk = false;
    sheet.whileOpen = [&] { duringSheet = states(*dlg->buildTrayMenu()->SubMenu(0)); };
    dlg->onCommand(kCmdProperties);
    EXPECT_FALSE(duringSheet[kCmdAbout].second);
    EXPECT_FALSE(duringSheet[kCmdExit].second);
    EXPECT_TRUE(duringSheet[kCmdProperties].second);

    whileAboutOpen = [&] { duringAbout = states(*dlg->buildTrayMenu()->SubMenu(0)); };
    dlg->onCommand(kCmdAbout);
    EXPECT_EQ(aboutRuns, 1);
    EXPECT_FALSE(duringAbout[kCmdProperties].second);
    EXPECT_FALSE(duringAbout[kCmdExit].second);
    EXPECT_TRUE(duringAbout[kCmdAbout].second);
    // After both dialogs return, neither open flag is left set.
    EXPECT_FALSE(dlg->aboutOpen());
    EXPECT_FALSE(dlg->sheetOpen());
}

// The popup is shown at once, but the chosen command is posted, so its effect only appears after
// the event loop runs.
TEST_F(MainWindowTest, RightClickShowsThePopupAndPostsTheChosenCommand) {
    Start();
    chooseCommand = kCmdToggleAlarm;
    fake.tray->click(platform::kMouseRightButtonUp);
    EXPECT_NE(shownMenu, nullptr);
    EXPECT_EQ(dlg->settings().alarm.enabled, 0);  // posted, not run inside the popup
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->settings().alarm.enabled, 1);
    fake.tray->click(0x0202);  // other mouse messages do nothing
    // Called directly with a first argument of 1, the handler returns 0.
    EXPECT_EQ(dlg->onTrayNotify(1, platform::kMouseRightButtonUp), 0);
}

// The four toggles change the live settings and the tray icon, but save nothing and kill no timer;
// the schedule tick reads the flag itself. The settings are written only when the window is
// destroyed.
TEST_F(MainWindowTest, TogglesFlipTheLiveFlagsOnlyAndScheduleSwitchesTheIcon) {
    Start();
    const QByteArray before = ReadFile(path);
    dlg->onCommand(kCmdToggleStamp);
    dlg->onCommand(kCmdToggleAlarm);
    dlg->onCommand(kCmdTogglePrint);
    dlg->onCommand(kCmdToggleSchedule);
    EXPECT_EQ(dlg->settings().stamp.enabled, 1);
    EXPECT_EQ(dlg->settings().alarm.enabled, 1);
    EXPECT_EQ(dlg->settings().print.enabled, 1);
    EXPECT_EQ(dlg->settings().schedule.enabled, 1);
    EXPECT_EQ(fake.tray->icon, kIconSchedule);
    EXPECT_EQ(fake.tray->calls.back().op, "modify");
    dlg->onCommand(kCmdToggleSchedule);
    EXPECT_EQ(fake.tray->icon, kIconApp);
    // Byte-for-byte equal to the file Start wrote.
    EXPECT_EQ(ReadFile(path), before);  // no save, no timer touched
    EXPECT_TRUE(fake.timers->killed.empty());

    // The state at exit is what the file holds afterwards.
    dlg.reset();
    AppSettings reread(folder);
    ASSERT_TRUE(reread.LoadSettings(path));
    EXPECT_EQ(reread.stamp.enabled, 1);
    EXPECT_EQ(reread.alarm.enabled, 1);
    EXPECT_EQ(reread.print.enabled, 1);
    // Schedule was toggled twice, so it is back to 0 on disk while the other three stay on.
    EXPECT_EQ(reread.schedule.enabled, 0);
}

// Two automation objects are created. Exit and close do not end the window while any is held. Only
// after the second release, with no proxy left, does exit emit ended. processEvents lets a queued
// end arrive before counting.
TEST_F(MainWindowTest, ExitEndsTheDialogUnlessAnAutomationObjectIsHeld) {
    Start();
    QSignalSpy ended(dlg.get(), &CVemarisDlg::ended);
    dlg->automationObjectCreated();
    dlg->automationObjectCreated();
    dlg->onCommand(kCmdExit);
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 0);
    dlg->automationObjectReleased();
    dlg->close();
    EXPECT_EQ(ended.count(), 0);
    dlg->automationObjectReleased();  // the controller left the bus
    EXPECT_EQ(dlg->autoProxy(), nullptr);
    dlg->onCommand(kCmdExit);
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(MainWindowTest, ShutdownKillsTimerStopsHookRemovesIconAndSaves) {
    Start();
    dlg->onCommand(kCmdToggleStamp);
    // Cleared so only shutdown's hook calls are compared.
    hook.calls.clear();
    dlg->shutdown();
    EXPECT_FALSE(fake.timers->isRunning(kScheduleTimerId));
    // Shutdown makes exactly one hook call, "end", with zero arguments.
    EXPECT_EQ(hook.calls, (std::vector<HookCall>{{"end", 0, 0, 0}}));
    EXPECT_EQ(fake.tray->calls.back().op, "remove");
    EXPECT_FALSE(fake.tray->shown);
    // The alarm's sound is stopped before the settings are written, the last step.
    int stops = 0, stampAtStop = -1;
    // Installed after shutdown, so it counts only stops made while the window is destroyed.
    // Reading the file at that moment shows whether the save has happened yet.
    onStopAlarm = [&] {
        AppSettings before(folder);
        before.LoadSettings(path);
        stampAtStop = before.stamp.enabled;
        ++stops;
    };
    dlg.reset();
    EXPECT_EQ(stops, 1);
    // The file still holds Start's stamp value 0, so the save came after the stop.
    EXPECT_EQ(stampAtStop, 0);
    AppSettings reread(folder);
    ASSERT_TRUE(reread.LoadSettings(path));
    EXPECT_EQ(reread.stamp.enabled, 1);
}

// OK copies the sheet's edits into the live settings, except the next number and the last capture
// files. Those are taken from the live settings, which a capture changed while the sheet was open.
// The result is saved and applied to the hook, tray, autostart and schedule timer.
TEST_F(MainWindowTest, PropertiesOkAppliesEverything) {
    Start([](AppSettings& s) { s.save.nextNumber = 7; });
    hook.calls.clear();
    sheet.edit = [](AppSettings& s) {
        s.schedule.enabled = 1;
        s.schedule.unit = 1;
        s.captureKey.delayed = 1;
        s.captureKey.delaySeconds = 9;
        s.captureKey.keyMode = 1;
        s.captureKey.hotKeyCode = 0x7B;
        s.captureKey.hotKeyModifiers = 3;
        s.option.startupShortcut = 1;
        s.save.nextNumber = 1234;  // the sheet's copy is stale; the live number wins
        s.stamp.text = "撮影 $d";
    };
    // Simulates a capture finishing while the sheet is modal: number 9 and new last files.
    sheet.whileOpen = [this] {  // a capture ran meanwhile
        dlg->settings().save.nextNumber = 9;
        dlg->settings().lastBmpFile = "/captures/VM-00008.bmp";
        dlg->settings().lastJpegFile = "/captures/VM-00008.jpg";
    };
    dlg->onCommand(kCmdProperties);
    EXPECT_EQ(sheet.runs, 1);
    EXPECT_EQ(sheet.lastCaption, "ヴェマリス");
    // Topmost follows option.alwaysOnTop; the default here gives true, and the double-click test's
    // 0 gives false.
    EXPECT_TRUE(sheet.lastTopmost);
    const AppSettings& live = dlg->settings();
    EXPECT_EQ(live.stamp.text, "撮影 $d");
    EXPECT_EQ(live.save.nextNumber, 9);
    EXPECT_EQ(live.lastBmpFile, "/captures/VM-00008.bmp");
    EXPECT_EQ(live.lastJpegFile, "/captures/VM-00008.jpg");
    AppSettings saved(folder);
    ASSERT_TRUE(saved.LoadSettings(path));
    EXPECT_EQ(saved, live);
    // The hook only gets its new hot key (key mode, code, modifiers); it is not restarted.
    EXPECT_EQ(hook.calls, (std::vector<HookCall>{{"setHotKey", 1, 0x7B, 3}}));
    EXPECT_EQ(fake.tray->calls.back().op, "modify");
    EXPECT_EQ(fake.tray->icon, kIconSchedule);
    EXPECT_EQ(fake.tray->tooltip, "ヴェマリス\n時間差: 9秒");
    EXPECT_EQ(fake.shell->autostart.at("ヴェマリス"), fake.files->exe);
    // The minute timer is killed once and re-armed as a 1000 ms periodic timer, because the unit
    // is now seconds.
    EXPECT_EQ(fake.timers->killed, std::vector<int>{kScheduleTimerId});
    EXPECT_EQ(fake.timers->running.at(kScheduleTimerId), 1000);
    EXPECT_FALSE(dlg->sheetOpen());
}

// The number restarts at 1 when the sheet reports it cleared. It also restarts when the live
// number has more digits than the new digit count: 123 has three digits, but digits is 2.
TEST_F(MainWindowTest, NumberClearedRestartsTheNumber) {
    Start([](AppSettings& s) { s.save.nextNumber = 42; });
    sheet.numberCleared = 1;
    dlg->onCommand(kCmdProperties);
    EXPECT_EQ(dlg->settings().save.nextNumber, 1);
    // A live number too wide for the digit count also starts again.
    sheet.numberCleared = 0;
    sheet.edit = [](AppSettings& s) { s.save.digits = 2; };
    dlg->settings().save.nextNumber = 123;
    dlg->onCommand(kCmdProperties);
    EXPECT_EQ(dlg->settings().save.nextNumber, 1);
}

// Cancel with edits made: the live settings equal the copy taken before, the file bytes are
// unchanged, and the hook, tray, autostart and timers see no call.
TEST_F(MainWindowTest, CancelChangesNothing) {
    Start();
    const QByteArray before = ReadFile(path);
    const auto trayCalls = fake.tray->calls.size();
    hook.calls.clear();
    sheet.answerOk = false;
    sheet.edit = [](AppSettings& s) {
        s.option.startupShortcut = 1;
        s.schedule.enabled = 1;
    };
    const AppSettings live = dlg->settings();
    dlg->onCommand(kCmdProperties);
    EXPECT_EQ(dlg->settings(), live);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(hook.calls.empty());
    EXPECT_EQ(fake.tray->calls.size(), trayCalls);
    EXPECT_TRUE(fake.shell->autostart.empty());
    EXPECT_TRUE(fake.timers->killed.empty());
}

// An entry is written only when none exists. The second OK, with a different executable, leaves
// the first path. Clearing the flag deletes the entry, and clearing it again with no entry does
// nothing.
TEST_F(MainWindowTest, AutostartEntryIsCreatedOnceAndDeletedWhenCleared) {
    Start();
    sheet.edit = [](AppSettings& s) { s.option.startupShortcut = 1; };
    fake.files->exe = "/first/Vemaris";
    dlg->onCommand(kCmdProperties);
    fake.files->exe = "/second/Vemaris";
    dlg->onCommand(kCmdProperties);
    EXPECT_EQ(fake.shell->autostart.at("ヴェマリス"), "/first/Vemaris");  // not written again
    sheet.edit = [](AppSettings& s) { s.option.startupShortcut = 0; };
    dlg->onCommand(kCmdProperties);
    EXPECT_TRUE(fake.shell->autostart.empty());
    dlg->onCommand(kCmdProperties);  // none there: nothing to do
    EXPECT_TRUE(fake.shell->autostart.empty());
}

// The double-click is posted, so the sheet opens only on processEvents. A second double-click
// served while the sheet is open does not open another, so runs stays 1.
TEST_F(MainWindowTest, DoubleClickOpensTheSheetAndNeverASecondOne) {
    Start([](AppSettings& s) { s.option.alwaysOnTop = 0; });
    sheet.answerOk = false;
    sheet.whileOpen = [this] {
        fake.tray->click(platform::kMouseLeftDoubleClick);
        QCoreApplication::processEvents();
    };
    fake.tray->click(platform::kMouseLeftDoubleClick);
    EXPECT_EQ(sheet.runs, 0);  // posted
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.runs, 1);
    EXPECT_FALSE(sheet.lastTopmost);
}

// Each capture command arms a one-shot timer with the next id, counting from 10000. Its period is
// the delay in ms (2 s gives 2000). Firing one timer runs one manual capture and removes only that
// timer.
TEST_F(MainWindowTest, CaptureCommandArmsOneShotTimersFrom10000) {
    Start([](AppSettings& s) {
        s.captureKey.delayed = 1;
        s.captureKey.delaySeconds = 2;
    });
    dlg->onCommand(kCmdCapture);
    dlg->onCommand(kCmdCapture);
    EXPECT_EQ(fake.timers->running.at(10000), 2000);
    EXPECT_EQ(fake.timers->running.at(10001), 2000);
    EXPECT_TRUE(fake.timers->fire(10001));
    EXPECT_FALSE(fake.timers->isRunning(10001));
    EXPECT_EQ(captures, std::vector<bool>{false});
    EXPECT_TRUE(fake.timers->isRunning(10000));

    // Past the largest int the counter starts over at 10000.
    dlg->settings().captureKey.delayed = 0;
    // Counter forced to INT_MAX. That id is used with a 0 ms period, and afterwards the counter
    // reads below zero.
    dlg->setNextCaptureTimerId(INT_MAX);
    dlg->onCommand(kCmdCapture);
    EXPECT_EQ(fake.timers->running.at(INT_MAX), 0);
    EXPECT_LT(dlg->nextCaptureTimerId(), 0);
    // Fired first so id 10000 is free again. The next command then starts over at 10000 and leaves
    // the counter at 10001.
    fake.timers->fire(10000);
    dlg->onCommand(kCmdCapture);
    EXPECT_EQ(fake.timers->running.at(10000), 0);
    EXPECT_EQ(dlg->nextCaptureTimerId(), 10001);
}

// With key mode 2 each notification returns 1 and leads to a capture timer. The first argument
// sets the Alt state: the first call gives true, the second, with 0, gives false. With keyboard
// capture off the call still returns 1 but arms nothing.
TEST_F(MainWindowTest, KeyNotificationPostsACaptureWhenKeyboardCaptureIsOn) {
    Start([](AppSettings& s) { s.captureKey.keyMode = 2; });
    EXPECT_EQ(dlg->onKeyNotify(0x12, 0x2C), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->altKeyCapture());
    EXPECT_TRUE(fake.timers->isRunning(10000));
    fake.timers->fire(10000);
    fake.notify->handler(0, 0x2C);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->altKeyCapture());
    EXPECT_TRUE(fake.timers->isRunning(10001));
    fake.timers->fire(10001);
    // The capture takes the Alt state of the notification that asked for it.
    EXPECT_EQ(captureAlt, (std::vector<bool>{true, false}));
    dlg->settings().captureKey.enabled = 0;
    EXPECT_EQ(dlg->onKeyNotify(0x12, 0x2C), 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fake.timers->isRunning(10002));
}

// An undelayed key arms its capture timer while its notification is handled, with no posted
// command to wait for; the capture itself still comes from the timer. A delayed key is posted
// as a menu command is.
TEST_F(MainWindowTest, AnUndelayedKeyArmsItsTimerAtOnceAndADelayedOneIsPosted) {
    // The first notification arms timer 10000 inside onKeyNotify, with a 0 ms period.
    Start([](AppSettings& s) { s.captureKey.keyMode = 2; });
    EXPECT_EQ(dlg->onKeyNotify(0x12, 0x2C), 1);
    ASSERT_TRUE(fake.timers->isRunning(10000)) << "armed before any posted event is served";
    EXPECT_EQ(fake.timers->running.at(10000), 0);
    EXPECT_TRUE(captures.empty()) << "the capture waits for its timer";
    // A second key before the first timer fired: its own timer, after the first.
    fake.notify->handler(0, 0x2C);
    ASSERT_TRUE(fake.timers->isRunning(10001));
    EXPECT_TRUE(fake.timers->fire(10000));
    EXPECT_TRUE(fake.timers->fire(10001));
    EXPECT_EQ(captures, (std::vector<bool>{false, false}));
    // The Alt state is the latest notification's, as when both were posted.
    EXPECT_EQ(captureAlt, (std::vector<bool>{false, false}));

    // Once delayed, the key is posted like the menu command, and its timer gets the delay as
    // period: 3 s gives 3000 ms.
    dlg->settings().captureKey.delayed = 1;
    dlg->settings().captureKey.delaySeconds = 3;
    EXPECT_EQ(dlg->onKeyNotify(0x12, 0x2C), 1);
    EXPECT_FALSE(fake.timers->isRunning(10002)) << "posted";
    QCoreApplication::processEvents();
    ASSERT_TRUE(fake.timers->isRunning(10002));
    EXPECT_EQ(fake.timers->running.at(10002), 3000);
}

// A key pressed while a capture runs (a message box of it serves events) is taken after it.
TEST_F(MainWindowTest, AnUndelayedKeyDuringACaptureWaitsForIt) {
    // A key notification inside a running capture arms 10001. Firing it there must not start a
    // second capture; the timer is re-armed at kBusyRetryMs and captures after the first ends.
    Start();
    bool nested = false;
    captureJobHook = [&] {
        // Cleared first, so the key's own capture does not repeat this hook.
        captureJobHook = nullptr;
        EXPECT_EQ(dlg->onKeyNotify(0, 0x2C), 1);
        nested = fake.timers->fire(10001) && captures.size() > 1;
    };
    dlg->onCommand(kCmdCapture);
    ASSERT_TRUE(fake.timers->fire(10000));
    EXPECT_FALSE(nested) << "a capture ran inside another";
    EXPECT_EQ(fake.timers->running.at(10001), kBusyRetryMs);
    ASSERT_TRUE(fake.timers->fire(10001));
    EXPECT_EQ(captures.size(), 2u);
}

// The busy-key balloon is shown only when keyboard capture is on and the tray icon is shown. It is
// shown once, and a report made while the icon was hidden does not count as told. The key name in
// the text comes from the reported code and modifiers.
TEST_F(MainWindowTest, KeyHeldByAnotherProgramIsToldOnceInABalloonNamingTheKey) {
    // Keyboard capture off: the key is not in use, nothing to tell.
    Start([](AppSettings& s) { s.captureKey.enabled = 0; });
    fake.notify->deliverBusy(0x2C, 0);
    EXPECT_TRUE(fake.tray->messages.empty());

    dlg->settings().captureKey.enabled = 1;
    fake.tray->shown = false;  // no icon yet: nothing shown, so a later report still tells
    fake.notify->deliverBusy(0x7B, 0x02 | 0x01);
    EXPECT_TRUE(fake.tray->messages.empty());
    fake.tray->shown = true;
    fake.notify->deliverBusy(0x7B, 0x02 | 0x01);
    ASSERT_EQ(fake.tray->messages.size(), 1u);
    EXPECT_EQ(fake.tray->messages[0].title, "ヴェマリス");
    EXPECT_EQ(fake.tray->messages[0].text,
              "キャプチャーキー「Ctrl + Shift + F12」は他のプログラムが使用しているため、キーでの"
              "キャプチャーができません。設定の「キャプチャーキー」ページで別のキーを選んでください。");
    // Re-grabs report again; the user was told already.
    fake.notify->deliverBusy(0x2C, 0x04);
    EXPECT_EQ(fake.tray->messages.size(), 1u);
    // A busy report arms no capture timer.
    EXPECT_TRUE(fake.timers->running.count(10000) == 0);
}

// hook.unavailable is a callback set by the window during start-up. With keyboard capture on it
// shows one balloon however often it is called, naming the executable followed by --capture.
TEST_F(MainWindowTest, ADesktopWithoutKeysIsToldOnceWithTheCommandForAShortcut) {
    Start([](AppSettings& s) { s.captureKey.enabled = 0; });
    ASSERT_TRUE(hook.unavailable);
    hook.unavailable();
    EXPECT_TRUE(fake.tray->messages.empty()) << "keyboard capture off: nothing lost";
    dlg->settings().captureKey.enabled = 1;
    fake.files->exe = "/usr/lib/vemaris/Vemaris";
    hook.unavailable();
    hook.unavailable();
    ASSERT_EQ(fake.tray->messages.size(), 1u);
    EXPECT_EQ(fake.tray->messages[0].text,
              "このデスクトップではキャプチャーキーを登録できません。デスクトップの設定でキーボードショートカットを"
              "作り、コマンド「/usr/lib/vemaris/Vemaris --capture」を割り当ててください。");
    // A folder name with a space is quoted so the command can be pasted as it stands.
    EXPECT_NE(KeyUnavailableText("/opt/my apps/Vemaris").find("「'/opt/my apps/Vemaris' --capture」"), std::string::npos);
}

// Same guard for the capture command. `running` shows whether the key's timer started a capture
// inside the first one. The second is kept at kBusyRetryMs and runs once the hook is cleared.
TEST_F(MainWindowTest, ACaptureKeyDuringACaptureWaitsForIt) {
    Start();
    bool nested = false;
    int running = 0;
    captureJobHook = [&] {
        ++running;
        // The desktop's answer is awaited: the key's timer fires meanwhile.
        dlg->onCommand(kCmdCapture);
        nested = fake.timers->fire(10001) && running > 1;
        --running;
    };
    dlg->onCommand(kCmdCapture);
    fake.timers->fire(10000);
    EXPECT_FALSE(nested) << "a capture ran inside another";
    EXPECT_TRUE(fake.timers->isRunning(10001)) << "the second one is kept for later";
    EXPECT_EQ(fake.timers->running[10001], kBusyRetryMs);
    captureJobHook = nullptr;
    fake.timers->fire(10001);
    EXPECT_EQ(captures.size(), 2u);
}

// Runs twice on the same fixture. When the tray add succeeds, the balloon is shown at start-up;
// when it fails, the balloon waits until the icon is shown and a capture runs. Either way captures
// still run and only one balloon appears.
TEST_F(MainWindowTest, NoPrivateTemporaryFolderIsToldOnceInABalloon) {
    const std::string text =
        "作業用の一時フォルダーを作成できないため、キャプチャーを印刷できません。"
        "/tmp とホームフォルダーの権限を確認してください。";
    struct Case {
        const char* name;
        bool iconAtStart;      // whether the tray can show the balloon at start-up
        std::size_t atStart;   // balloons after start-up
    };
    for (const Case c : {Case{"icon at start", true, 1}, Case{"no icon until later", false, 0}}) {
        SCOPED_TRACE(c.name);
        fake.tray->messages.clear();
        // The tray's add result decides whether the start-up balloon can be shown.
        fake.tray->result = c.iconAtStart;
        fake.files->temp = "";
        captures.clear();
        Start();
        EXPECT_EQ(fake.tray->messages.size(), c.atStart);
        fake.tray->shown = true;
        // Each capture still runs; the user hears of the loss once.
        dlg->onCommand(kCmdCapture);
        ASSERT_TRUE(fake.timers->fire(10000));
        dlg->onCommand(kCmdCapture);
        ASSERT_TRUE(fake.timers->fire(10001));
        EXPECT_EQ(captures, (std::vector<bool>{false, false}));
        ASSERT_EQ(fake.tray->messages.size(), 1u);
        EXPECT_EQ(fake.tray->messages[0].title, "ヴェマリス");
        EXPECT_EQ(fake.tray->messages[0].text, text);
        // Destroyed so the next case's Start builds a fresh window.
        dlg.reset();
    }
}

// With the fake's default temporary folder, a capture shows no balloon.
TEST_F(MainWindowTest, UsablePrivateTemporaryFolderTellsNothing) {
    Start();
    dlg->onCommand(kCmdCapture);
    ASSERT_TRUE(fake.timers->fire(10000));
    EXPECT_EQ(captures, std::vector<bool>{false});
    EXPECT_TRUE(fake.tray->messages.empty());
}

// A help service that records each request, with -1 for the index, and fails every time.
class NoHelp : public platform::Help {
public:
    std::vector<int> asked;
    bool showContext(int c) override { asked.push_back(c); return false; }
    bool showIndex() override { asked.push_back(-1); return false; }
};

// By default help opens one context, 0x20000 + 102. With NoHelp in place, the quit request asks
// nothing. A help command then tries the same context (0x20066 is 0x20000 + 102) and then the
// index, and with both failed shows one OK box.
TEST_F(MainWindowTest, HelpOpensTheContextThenTheIndexThenSaysItIsMissing) {
    Start();
    dlg->onCommand(kCmdHelp);
    EXPECT_EQ(fake.help->contexts, std::vector<int>{0x20000 + 102});
    auto none = std::make_unique<NoHelp>();
    NoHelp* raw = none.get();
    fake.desktop.help = std::move(none);
    dlg->help(0x20000 + 102, kHelpCommandQuit);
    EXPECT_TRUE(raw->asked.empty());
    dlg->onCommand(kCmdHelp);
    EXPECT_EQ(raw->asked, (std::vector<int>{0x20066, -1}));
    ASSERT_EQ(fake.messages->shown.size(), 1u);
    EXPECT_EQ(fake.messages->shown[0].text, "ヘルプファイルがないか、対応トピックがありません。");
    EXPECT_EQ(fake.messages->shown[0].caption, "ヴェマリス");
    EXPECT_EQ(fake.messages->shown[0].buttons, platform::MsgButtons::Ok);
}

}  // namespace
}  // namespace vemaris::shell
