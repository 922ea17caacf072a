// The main window's sheet runner around the real settings sheet, with a scripted exec in place
// of the modal loop: what OK hands back, what Cancel leaves, and how the sheet is made.
// GCC 12 at -O2 sees a null dereference in std::vector::insert inlined into the fake windows.
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include "dialogs/capture_page.h"
#include "dialogs/main_sheet.h"
#include "dialogs/save_page.h"
#include "platform/fake/fake_desktop.h"
#include "platform/help.h"
#include "shell/main_sheet_runner.h"
#include "shell_test_support.h"

namespace vemaris::shell {
namespace {

// Fixture for driving the sheet runner: live settings live in a scratch folder, with a non-default
// save counter and last bitmap path, so a test can tell which fields came through the sheet and
// which were left as they were.
class SheetRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Widgets are built in every test, so the application object is set up before anything
        // else.
        test::App();
        ASSERT_TRUE(dir.isValid());
        // The member initialiser only gives live a value before SetUp runs; here it is replaced by
        // settings rooted in the temporary folder.
        live = AppSettings(dir.path().toStdString());
        live.save.nextNumber = 77;
        live.lastBmpFile = "/tmp/latest.bmp";
    }

    // Builds a runner from the fake desktop's sheet services and a help callback that appends each
    // context it gets to helpContexts; the scripted exec takes the place of the modal loop, and
    // its return value is the answer run sees.
    MainSheetRunner Runner(MainSheetRunner::Exec exec) {
        return MainSheetRunner(MakeSheetServices(fake.desktop, [this](int c) { helpContexts.push_back(c); }),
                               std::move(exec));
    }

    QTemporaryDir dir;
    platform::fake::FakeDesktop fake;
    std::vector<int> helpContexts;
    AppSettings live{"/tmp"};
};

TEST_F(SheetRunnerTest, OkHandsBackTheSheetsSettingsAndTheClearedNumber) {
    // The script moves to page 1, clicks the save page's button found by its object name, then
    // changes two fields by reading the sheet's settings and writing them back, and accepts.
    MainSheetRunner runner = Runner([](CMainSheet& sheet) {
        sheet.show();
        EXPECT_TRUE(sheet.SetActivePage(1));
        auto* clear = sheet.savePage()->findChild<QPushButton*>(QStringLiteral("1080"));
        EXPECT_NE(clear, nullptr);
        if (clear) clear->click();
        // The sheet's current values are read into a fresh object so that only interval and
        // alwaysOnTop differ from what it showed.
        AppSettings edited = sheet.GetSettings(AppSettings("/tmp"));
        edited.schedule.interval = 15;
        edited.option.alwaysOnTop = 1;
        sheet.SetSettings(edited);
        sheet.accept();
        return sheet.result();
    });
    // run edits the copy, which keeps live as the baseline for comparisons.
    AppSettings copy = live;
    int cleared = 0;
    ASSERT_TRUE(runner.run(nullptr, "ヴェマリス", false, copy, cleared));
    // One click of the clear button comes back as 1.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(copy.schedule.interval, 15);
    EXPECT_EQ(copy.option.alwaysOnTop, 1);
    EXPECT_EQ(copy.lastBmpFile, "/tmp/latest.bmp");  // no page edits it
}

TEST_F(SheetRunnerTest, CancelLeavesTheCopyAndTheFlag) {
    MainSheetRunner runner = Runner([](CMainSheet& sheet) {
        // The sheet is edited but the script reports Rejected, so the edit must not reach the
        // caller's copy.
        AppSettings edited = sheet.GetSettings(AppSettings("/tmp"));
        edited.schedule.interval = 15;
        sheet.SetSettings(edited);
        return static_cast<int>(QDialog::Rejected);
    });
    AppSettings copy = live;
    // Starting from 5 shows that a cancelled run leaves cleared unwritten, since a written 0 or 1
    // would fail the check.
    int cleared = 5;
    EXPECT_FALSE(runner.run(nullptr, "ヴェマリス", false, copy, cleared));
    EXPECT_EQ(cleared, 5);
    // Whole-object equality also confirms that the interval of 15 was dropped.
    EXPECT_EQ(copy, live);
}

TEST_F(SheetRunnerTest, SheetIsMadeWithCaptionParentTopmostAndTheMainWindowsHelp) {
    QWidget owner;
    // Both flag values are tried, so the topmost hint is checked both when present and when
    // absent.
    for (const bool topmost : {false, true}) {
        SCOPED_TRACE(topmost);
        // Cleared on each pass, so the size check counts only this pass's help call.
        helpContexts.clear();
        MainSheetRunner runner = Runner([&](CMainSheet& sheet) {
            EXPECT_EQ(sheet.windowTitle(), QStringLiteral("ヴェマリス"));
            EXPECT_EQ(sheet.parentWidget(), &owner);
            EXPECT_EQ(sheet.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost);
            sheet.show();
            // No page was changed, so the help context reported is the base plus the capture
            // page's template.
            sheet.OnHelp();
            return static_cast<int>(QDialog::Rejected);
        });
        AppSettings copy = live;
        int cleared = 0;
        // The result is ignored here; only how the sheet was built and its help call matter.
        runner.run(&owner, "ヴェマリス", topmost, copy, cleared);
        ASSERT_EQ(helpContexts.size(), 1u);
        EXPECT_EQ(helpContexts[0], platform::kHelpContextBase + CCaptuerPage::kTemplate);
    }
}

}  // namespace
}  // namespace vemaris::shell
