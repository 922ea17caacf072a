// Start-up: the automation switch, the executable's base name, handing over to a running copy,
// and a whole run with the fake desktop.
// GCC 12 at -O2 sees a null dereference in std::vector::insert inlined into the fake windows.
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/fake/fake_desktop.h"
#include "shell/vemaris_app.h"
#include "shell_test_support.h"

namespace vemaris::shell {
namespace {

using platform::fake::FakeDesktop;
using platform::fake::FakeWindows;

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
    for (const auto& c : cases) EXPECT_EQ(HasAutomationSwitch(c.args), c.expected) << (c.args.empty() ? "" : c.args[0]);
}

TEST(StartupTest, ExecutableBaseName) {
    EXPECT_EQ(ExecutableBaseName("/opt/vemaris/Vemaris"), "Vemaris");
    EXPECT_EQ(ExecutableBaseName("/opt/v.1/Vemaris.bin"), "Vemaris");
    EXPECT_EQ(ExecutableBaseName("Copy"), "Copy");
    EXPECT_EQ(ExecutableBaseName("/x/.hidden"), ".hidden");
}

TEST(StartupTest, RunningCopyIsRestoredAndItsDialogBroughtForward) {
    FakeWindows w;
    w.add(10, {.caption = "Other"});
    w.add(20, {.caption = "Vemaris", .minimised = true, .mapped = false});
    w.add(30, {.caption = "ヴェマリス", .parent = 20});  // its settings sheet
    w.add(40, {.caption = "Vemarisx"});
    w.stack = {40, 10, 30};
    EXPECT_TRUE(BringRunningCopyForward(w, "Vemaris"));
    EXPECT_EQ(w.restored.front(), 20u);
    EXPECT_EQ(w.activated, (std::vector<platform::WindowId>{20, 30}));
    EXPECT_EQ(w.active, 30u);

    FakeWindows none;
    none.add(1, {.caption = "vemaris"});  // case counts
    EXPECT_FALSE(BringRunningCopyForward(none, "Vemaris"));
    EXPECT_TRUE(none.activated.empty());
}

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(dir.isValid());
        env.dataFolder = dir.path().toStdString();
        env.settingsPath = env.dataFolder + "/Vemaris.Dat";
        env.makeDesktop = [this](QWidget* main) {
            made.push_back(main);
            return std::move((main ? late : early).desktop);
        };
        env.makeKeyHook = [] { return std::make_unique<test::RecordingHook>(); };
        env.runAbout = [](QWidget*) {};
        early.files->exe = "/opt/vemaris/Vemaris";
    }
    QTemporaryDir dir;
    FakeDesktop early, late;
    AppEnvironment env;
    std::vector<QWidget*> made;
};

TEST_F(RunTest, SecondCopyRefreshesTheEntryHandsOverAndEnds) {
    early.instance->heldElsewhere.insert("Vemaris");
    early.windows->add(7, {.caption = "Vemaris", .mapped = false});
    CVemarisApp app;
    EXPECT_EQ(app.Run({}, env), 0);
    EXPECT_EQ(early.automation->registered, std::vector<std::string>{"/opt/vemaris/Vemaris"});
    EXPECT_EQ(early.instance->asked, std::vector<std::string>{"Vemaris"});
    EXPECT_EQ(early.windows->activated, std::vector<platform::WindowId>{7});
    EXPECT_EQ(made.size(), 1u);  // no main window
    EXPECT_FALSE(QFile::exists(QString::fromStdString(env.settingsPath)));
}

TEST_F(RunTest, FirstCopyRunsUntilClosedAndSavesTheSettings) {
    CVemarisApp app;
    // Showing the title may deliver posted events early: wait for the loop proper.
    QTimer::singleShot(100, [&] {
        ASSERT_NE(app.mainWindow(), nullptr);
        EXPECT_TRUE(late.tray->shown);
        app.mainWindow()->settings().alarm.enabled = 1;
        app.mainWindow()->close();
    });
    EXPECT_EQ(app.Run({}, env), 0);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_FALSE(late.tray->shown);
    AppSettings saved(env.dataFolder);
    ASSERT_TRUE(saved.LoadSettings(env.settingsPath));
    EXPECT_EQ(saved.alarm.enabled, 1);
}

TEST_F(RunTest, EmbeddingServesObjectsThatKeepTheProgramThroughAClose) {
    CVemarisApp app;
    bool stillRunning = false;
    QTimer::singleShot(100, [&] {
        early.automation->create();  // the controller's object arrives
        app.mainWindow()->close();
        QTimer::singleShot(0, [&] {
            stillRunning = app.mainWindow() != nullptr;
            early.automation->release();
            app.mainWindow()->close();
        });
    });
    EXPECT_EQ(app.Run({"/Automation"}, env), 0);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(early.automation->serveCalls, 1);
    EXPECT_TRUE(early.automation->registered.empty());
}

}  // namespace
}  // namespace vemaris::shell
