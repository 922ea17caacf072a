// Start-up: the automation switch, the executable's base name, handing over to a running copy,
// and a whole run with the fake desktop.
// GCC 12 at -O2 sees a null dereference in std::vector::insert inlined into the fake windows.
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QTimer>

#include "platform/fake/fake_desktop.h"
#include "shell/command_line.h"
#include "shell/shell_ids.h"
#include "shell/vemaris_app.h"
#include "shell_test_support.h"

namespace vemaris::shell {
namespace {

using platform::fake::FakeDesktop;
using platform::fake::FakeWindows;

// The switch is one '-' or '/' followed by Embedding or Automation in any letter case; a bare
// word, a double dash, a shortened name or a lone slash is not taken, and a later argument does
// not hide it.
TEST(StartupTest, AutomationSwitch) {
    const struct {
        std::vector<std::string> args;
        bool expected;
    } cases[] = {
        {{}, false},
        {{"-Embedding"}, true},
        {{"/Automation"}, true},
        {{"/eMBEDDING"}, true},
        {{"-automation", "x"}, true},
        {{"Embedding"}, false},
        {{"--Embedding"}, false},
        {{"-Embed"}, false},
        {{"/"}, false},
    };
    // The first argument is printed with a failure so the case can be found; an empty list prints
    // nothing.
    for (const auto& c : cases) EXPECT_EQ(HasAutomationSwitch(c.args), c.expected) << (c.args.empty() ? "" : c.args[0]);
}

// The folder part and the extension are dropped; a dot in a folder name is not an extension, and a
// name that is only a leading dot part stays whole.
TEST(StartupTest, ExecutableBaseName) {
    EXPECT_EQ(ExecutableBaseName("/opt/vemaris/Vemaris"), "Vemaris");
    EXPECT_EQ(ExecutableBaseName("/opt/v.1/Vemaris.bin"), "Vemaris");
    EXPECT_EQ(ExecutableBaseName("Copy"), "Copy");
    EXPECT_EQ(ExecutableBaseName("/x/.hidden"), ".hidden");
}

// Only a caption that matches the name exactly counts, so "Other" and "Vemarisx" are passed over.
// The minimised, unmapped window 20 is restored and activated, then its child sheet 30 is
// activated after it, leaving the sheet on top.
TEST(StartupTest, RunningCopyIsRestoredAndItsDialogBroughtForward) {
    FakeWindows w;
    w.add(10, {.caption = "Other"});
    w.add(20, {.caption = "Vemaris", .minimised = true, .mapped = false});
    w.add(30, {.caption = "ヴェマリス", .parent = 20});  // its settings sheet
    w.add(40, {.caption = "Vemarisx"});
    w.stack = {40, 10, 30};
    EXPECT_TRUE(BringRunningCopyForward(w, "Vemaris"));
    // The owner is restored before anything is activated.
    EXPECT_EQ(w.restored.front(), 20u);
    EXPECT_EQ(w.activated, (std::vector<platform::WindowId>{20, 30}));
    EXPECT_EQ(w.active, 30u);

    FakeWindows none;
    none.add(1, {.caption = "vemaris"});  // case counts
    // With no match the function returns false and activates nothing.
    EXPECT_FALSE(BringRunningCopyForward(none, "Vemaris"));
    EXPECT_TRUE(none.activated.empty());
}

// Long options are matched exactly and with case, and -h means help. The automation switch is read
// alongside the other options. The first unknown dash option goes into badOption, and when there
// is one every flag comes back false. Plain words and a lone '-' are skipped.
TEST(StartupTest, CommandLine) {
    const struct {
        std::vector<std::string> args;
        bool capture, settings, help, automation;
        std::string bad;
    } cases[] = {
        {{}, false, false, false, false, ""},
        {{"--capture"}, true, false, false, false, ""},
        {{"--settings", "--capture"}, true, true, false, false, ""},
        {{"--help"}, false, false, true, false, ""},
        {{"-h", "--capture"}, true, false, true, false, ""},
        {{"-Embedding"}, false, false, false, true, ""},
        {{"/Automation", "--settings"}, false, true, false, true, ""},
        {{"--capturex"}, false, false, false, false, "--capturex"},
        {{"-capture", "--bogus"}, false, false, false, false, "-capture"},
        {{"--Capture"}, false, false, false, false, "--Capture"},
        {{"some-file.bmp", "/tmp/x"}, false, false, false, false, ""},  // words, as always, left alone
        {{"-"}, false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        const std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(line.capture, c.capture) << name;
        EXPECT_EQ(line.settings, c.settings) << name;
        EXPECT_EQ(line.help, c.help) << name;
        EXPECT_EQ(line.automation, c.automation) << name;
        EXPECT_EQ(line.badOption, c.bad) << name;
    }
    // The usage text must name the program and each option, and include a quoted example.
    const std::string usage = UsageText("vemaris");
    for (const char* part : {"使い方: vemaris", "--capture", "--settings", "--help", "vemaris --capture」"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    // The bad option text quotes the option it rejects.
    EXPECT_NE(BadOptionText("vemaris", "--x").find("「--x」"), std::string::npos);
}

// Points the run at a scratch settings file and swaps in test factories: the desktop factory
// counts its calls and keeps the main window getter, the hook factory builds a CallbackHook wired
// to onStart, and the about box does nothing.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(dir.isValid());
        env.dataFolder = dir.path().toStdString();
        env.settingsPath = env.dataFolder + "/Vemaris.Dat";
        // The fake desktop is moved out on the first call, so tests take raw pointers to its parts
        // before Run, and made shows whether it was built more than once.
        env.makeDesktop = [this](std::function<QWidget*()> mainWindow) {
            ++made;
            mainWindowOfDesktop = std::move(mainWindow);
            // Calling the getter right away records whether a main window already existed when the
            // desktop was made.
            mainWindowWhenMade = mainWindowOfDesktop();
            return std::move(fake.desktop);
        };
        env.makeKeyHook = [this](platform::Desktop&) -> std::unique_ptr<KeyHook> {
            auto hook = std::make_unique<CallbackHook>();
            hook->onStart = onHookStart;
            return hook;
        };
        env.runAbout = [](QWidget*) {};
        // This path is what automation registration is expected to record.
        fake.files->exe = "/opt/vemaris/Vemaris";
    }

    // The recording hook, with something to do while initDialog starts it.
    class CallbackHook : public test::RecordingHook {
    public:
        std::function<void()> onStart;
        // The call is recorded first and then onStart runs, so a test can act at the moment
        // initDialog starts the hook.
        void start(platform::WindowId w) override {
            RecordingHook::start(w);
            if (onStart) onStart();
        }
    };

    QTemporaryDir dir;
    FakeDesktop fake;
    AppEnvironment env;
    int made = 0;
    std::function<QWidget*()> mainWindowOfDesktop;
    QWidget* mainWindowWhenMade = nullptr;
    std::function<void()> onHookStart;
};

// The name being held elsewhere means another copy is running. This start still registers
// automation with the executable path and activates window 7, whose caption matches, then returns
// 0 without a main window and without writing any settings.
TEST_F(RunTest, SecondCopyRefreshesTheEntryHandsOverAndEnds) {
    fake.instance->heldElsewhere.insert("Vemaris");
    fake.windows->add(7, {.caption = "Vemaris", .mapped = false});
    CVemarisApp app;
    EXPECT_EQ(app.Run({}, env), 0);
    EXPECT_EQ(fake.automation->registered, std::vector<std::string>{"/opt/vemaris/Vemaris"});
    EXPECT_EQ(fake.instance->asked, std::vector<std::string>{"Vemaris"});
    EXPECT_EQ(fake.windows->activated, std::vector<platform::WindowId>{7});
    EXPECT_EQ(made, 1);
    EXPECT_EQ(mainWindowOfDesktop(), nullptr);  // no main window
    EXPECT_FALSE(QFile::exists(QString::fromStdString(env.settingsPath)));
}

TEST_F(RunTest, HelpAndUnknownOptionsEndBeforeAnythingStarts) {
    CVemarisApp app;
    EXPECT_EQ(app.Run({"--help"}, env), 0);
    EXPECT_EQ(app.Run({"--capture", "--nonsense"}, env), kExitBadOption);
    EXPECT_EQ(made, 0) << "no desktop, no lock, no window";
    EXPECT_TRUE(fake.instance->asked.empty());
}

// A second start's options are sent as commands to the running copy's window, settings first and
// then capture, and nothing is activated.
TEST_F(RunTest, SecondStartPassesItsCommandsToTheRunningCopyWithoutRaisingIt) {
    fake.instance->heldElsewhere.insert("Vemaris");
    fake.windows->add(7, {.caption = "Vemaris", .mapped = false});
    platform::fake::FakeNotify* notify = fake.notify;
    CVemarisApp app;
    EXPECT_EQ(app.Run({"--settings", "--capture"}, env), 0);
    ASSERT_EQ(notify->commands.size(), 2u);
    EXPECT_EQ(notify->commands[0].wParam, static_cast<std::uint32_t>(kCmdProperties));
    EXPECT_EQ(notify->commands[1].wParam, static_cast<std::uint32_t>(kCmdCapture));
    EXPECT_EQ(notify->commands[0].target, 7u);
    EXPECT_TRUE(fake.windows->activated.empty());
}

// A capture asked for on the command line is not run at once: it starts the first-capture timer,
// and only firing that timer runs the job, exactly once and as a manual capture.
TEST_F(RunTest, FirstStartAskedToCaptureCapturesOnceItIsUp) {
    int captures = 0;
    env.makeCapture = [&](CVemarisDlg&, platform::Desktop&) {
        CaptureHooks hooks;
        hooks.captureJob = [&](bool automatic, bool) {
            EXPECT_FALSE(automatic);
            ++captures;
        };
        return hooks;
    };
    platform::fake::FakeTimers* timers = fake.timers;
    CVemarisApp app;
    // The 100 ms delay lets Run reach its event loop before the test acts; closing the main window
    // then ends Run.
    QTimer::singleShot(100, [&] {
        // The capture runs from its timer, as the tray command's does (the delay applies).
        ASSERT_TRUE(timers->isRunning(kFirstCaptureTimerId));
        timers->fire(kFirstCaptureTimerId);
        app.mainWindow()->close();
    });
    EXPECT_EQ(app.Run({"--capture"}, env), 0);
    EXPECT_EQ(captures, 1);
}

// Another program's exit command is ignored, but its capture command starts the first-capture
// timer like the tray command does.
TEST_F(RunTest, CommandsFromOtherProgramsAreLimitedToCaptureAndSettings) {
    int captures = 0;
    env.makeCapture = [&](CVemarisDlg&, platform::Desktop&) {
        CaptureHooks hooks;
        hooks.captureJob = [&](bool, bool) { ++captures; };
        return hooks;
    };
    platform::fake::FakeNotify* notify = fake.notify;
    platform::fake::FakeTimers* timers = fake.timers;
    CVemarisApp app;
    bool stillRunning = false;
    QTimer::singleShot(100, [&] {
        // The handler is called directly, as if the command had just arrived from outside.
        notify->commandHandler(kCmdExit, 0);
        notify->commandHandler(kCmdCapture, 0);
        // The nested delay lets both commands take effect before the main window and the timer are
        // checked.
        QTimer::singleShot(50, [&] {
            stillRunning = app.mainWindow() != nullptr;
            ASSERT_TRUE(timers->isRunning(kFirstCaptureTimerId));
            timers->fire(kFirstCaptureTimerId);
            app.mainWindow()->close();
        });
    });
    EXPECT_EQ(app.Run({}, env), 0);
    EXPECT_TRUE(stillRunning) << "an exit sent by another program is not taken";
    EXPECT_EQ(captures, 1);
}

// While the loop runs, the desktop's getter returns the main window and the tray is shown; a
// change made to the settings then must be in the file after the close.
TEST_F(RunTest, FirstCopyRunsUntilClosedAndSavesTheSettings) {
    CVemarisApp app;
    // Showing the title may deliver posted events early: wait for the loop proper.
    QTimer::singleShot(100, [&] {
        ASSERT_NE(app.mainWindow(), nullptr);
        EXPECT_EQ(mainWindowOfDesktop(), app.mainWindow());  // the desktop owns its dialogs to it
        EXPECT_TRUE(fake.tray->shown);
        app.mainWindow()->settings().alarm.enabled = 1;
        app.mainWindow()->close();
    });
    EXPECT_EQ(app.Run({}, env), 0);
    // One platform for the whole run, made before the main window existed.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(mainWindowWhenMade, nullptr);
    EXPECT_FALSE(fake.tray->shown);
    // A fresh object loaded from disk shows that the close really wrote the change.
    AppSettings saved(env.dataFolder);
    ASSERT_TRUE(saved.LoadSettings(env.settingsPath));
    EXPECT_EQ(saved.alarm.enabled, 1);
}

// A close that arrives while initDialog waits for the key grabs must end Run. The rescue timer
// only fires if the run went on into its loop, and then it closes the window so the test does not
// hang.
TEST_F(RunTest, CloseWhileTheKeyGrabsAreAwaitedEndsTheRun) {
    CVemarisApp app;
    // Runs only if the run went on into its loop after the close: it ends that loop, so a
    // failing run still returns.
    QTimer rescue;
    rescue.setSingleShot(true);
    bool rescued = false;
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        rescued = true;
        if (app.mainWindow()) app.mainWindow()->close();
    });
    onHookStart = [&] {
        // The close request arrives while initDialog waits for the grabs and serves events.
        QCoreApplication::postEvent(app.mainWindow(), new QCloseEvent);
        QCoreApplication::sendPostedEvents(app.mainWindow(), QEvent::Close);
        // A zero timeout only fires once an event loop handles timers; if Run ends first, rescued
        // stays false.
        rescue.start(0);
    };
    EXPECT_EQ(app.Run({}, env), 0);
    EXPECT_FALSE(rescued) << "the close during start-up was lost";
    EXPECT_EQ(app.mainWindow(), nullptr);
    EXPECT_FALSE(fake.tray->shown);
    // Settings are still saved after a close during start-up.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(env.settingsPath)));
}

// In automation mode, a live controller object keeps the program running through a close; once it
// is released, a second close ends the run. Serving happens once and nothing is registered.
TEST_F(RunTest, EmbeddingServesObjectsThatKeepTheProgramThroughAClose) {
    CVemarisApp app;
    bool stillRunning = false;
    QTimer::singleShot(100, [&] {
        fake.automation->create();  // the controller's object arrives
        app.mainWindow()->close();
        QTimer::singleShot(0, [&] {
            stillRunning = app.mainWindow() != nullptr;
            fake.automation->release();
            app.mainWindow()->close();
        });
    });
    EXPECT_EQ(app.Run({"/Automation"}, env), 0);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(fake.automation->serveCalls, 1);
    EXPECT_TRUE(fake.automation->registered.empty());
}

}  // namespace
}  // namespace vemaris::shell
