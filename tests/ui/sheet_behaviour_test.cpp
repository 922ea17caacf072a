// The settings sheet as a whole: its tabs, the transfer of every record, OK, Cancel, Help,
// refused tab changes and the sequence number restart.
#include <QCoreApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include "controls/sheet_tabs.h"
#include <gtest/gtest.h>

#include "dialogs/capture_page.h"
#include "dialogs/main_sheet.h"
#include "dialogs/property_page.h"
#include "dialogs/save_page.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using test::Find;

// Each test gets a temporary folder unique to its process, used as the settings folder and in the
// latest-file paths.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        folder = QDir::tempPath().toStdString() + "/vemaris-sheet-test-" + std::to_string(QCoreApplication::applicationPid());
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
    }
    void TearDown() override { QDir(QString::fromStdString(folder)).removeRecursively(); }

    // Live settings that differ from the defaults in every record.
    AppSettings Live() const {
        // Includes the latest file and the reserved and legacy fields, so tests can check fields
        // that no page edits.
        AppSettings s(folder);
        s.lastBmpFile = folder + "/VM-00007.bmp";
        s.capture.area = 2;
        s.capture.userRect = {10, 20, 310, 220};
        s.capture.outputJpeg = 1;
        s.capture.jpegQuality = 0;
        s.capture.colorBits = 24;
        s.save.prefix = "画面-";
        s.save.nextNumber = 42;
        s.stamp.text = "$u の画面";
        s.schedule.times = {"08:30", "17:00"};
        s.alarm.soundFile = "/usr/share/sounds/bell.wav";
        s.captureKey.keyMode = 1;
        s.captureKey.hotKeyCode = 0x7B;
        s.captureKey.reserved = 5;
        s.launch.bmpAppPath = "/usr/bin/gimp";
        s.print.marginLeft = 25;
        s.option.showTitle = 0;
        s.option.legacyDelaySeconds = 9;
        return s;
    }
    std::unique_ptr<CMainSheet> Open(const AppSettings& live) {
        auto sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live,
                                                  fakes.services());
        sheet->show();
        return sheet;
    }

    std::string folder;
    test::FakeServices fakes;
};

// Nine tabs with their captions and template ids in order, the sheet starting on the first one,
// and exactly three buttons in the button box.
TEST_F(SheetTest, NineTabsInOrderWithTheCaptionAndOkCancelHelpOnly) {
    auto sheet = Open(Live());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("ヴェマリス"));
    auto* tabs = Find<CSheetTabs>(sheet.get(), CMainSheet::kTabsId);
    ASSERT_NE(tabs, nullptr);
    const QStringList captions = {"画像", "保存", "文字挿入", "スケジュール", "アラーム",
                                  "キャプチャーキー", "外部アプリケーション", "印刷", "オプション"};
    const int templates[] = {129, 130, 138, 137, 147, 161, 134, 135, 136};
    ASSERT_EQ(tabs->count(), CMainSheet::kPageCount);
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        EXPECT_EQ(sheet->page(i)->templateId(), templates[i]);
    }
    EXPECT_EQ(sheet->activeIndex(), 0);
    auto* box = sheet->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->buttons().size(), 3);  // no Apply
    // Qt's Japanese translation labels the platform buttons.
    EXPECT_EQ(Find<QPushButton>(sheet.get(), CMainSheet::kCancelId)->text(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(Find<QPushButton>(sheet.get(), CMainSheet::kHelpId)->text().startsWith(u"ヘルプ"));
}

// OK on a sheet that was never edited must return the live settings unchanged and must not mark
// the number cleared.
TEST_F(SheetTest, OkWithoutVisitingReturnsEveryRecordUnchanged) {
    const AppSettings live = Live();
    auto sheet = Open(live);
    Find<QPushButton>(sheet.get(), CMainSheet::kOkId)->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(sheet->GetSettings(live), live);
    EXPECT_EQ(sheet->numberCleared(), 0);
}

// 1, 4, 8, 16, 24 and 32 come back as given; any other value, including 0, -1 and 64, comes back
// as 8.
TEST_F(SheetTest, ColourBitsOutsideTheSixValuesComeBackAsEight) {
    for (auto [bits, back] : {std::pair{1, 1}, {4, 4}, {8, 8}, {16, 16}, {24, 24}, {32, 32},
                              {0, 8}, {2, 8}, {15, 8}, {-1, 8}, {64, 8}}) {
        AppSettings live = Live();
        live.capture.colorBits = bits;
        CMainSheet sheet(QStringLiteral("ヴェマリス"), nullptr, live, fakes.services());
        EXPECT_EQ(sheet.GetSettings(live).capture.colorBits, back) << bits;
    }
}

// GetSettings takes the latest file paths, captureKey.reserved and option.legacyKeyCapture from
// the live settings passed to it, not from those the sheet was opened with; legacyDelaySeconds
// keeps 9 and the slider gives jpegQuality 80.
TEST_F(SheetTest, FieldsNoPageEditsKeepTheirLiveValuesAfterOk) {
    const AppSettings opened = Live();
    auto sheet = Open(opened);
    // A capture while the sheet is open moves the live latest file and the reserved fields.
    AppSettings live = opened;
    live.lastBmpFile = folder + "/VM-00008.bmp";
    live.lastJpegFile = folder + "/VM-00008.jpg";
    live.captureKey.reserved = 6;
    live.option.legacyKeyCapture = 0;
    Find<QSlider>(sheet->page(0), 1063)->setValue(80);  // and the user changed something
    Find<QPushButton>(sheet.get(), CMainSheet::kOkId)->click();
    const AppSettings result = sheet->GetSettings(live);
    EXPECT_EQ(result.lastBmpFile, live.lastBmpFile);
    EXPECT_EQ(result.lastJpegFile, live.lastJpegFile);
    EXPECT_EQ(result.captureKey.reserved, 6);
    EXPECT_EQ(result.option.legacyKeyCapture, 0);
    EXPECT_EQ(result.option.legacyDelaySeconds, 9);
    EXPECT_EQ(result.capture.jpegQuality, 80);
}

// Edits on two pages and a number clear, followed by Cancel, must leave the live object exactly as
// before.
TEST_F(SheetTest, CancelAfterEditsLeavesTheLiveSettingsAsTheyWere) {
    const AppSettings before = Live();
    AppSettings live = before;
    auto sheet = Open(live);
    Find<QRadioButton>(sheet->page(0), 1000)->click();
    ASSERT_TRUE(sheet->SetActivePage(1));
    Find<QLineEdit>(sheet->page(1), 1011)->setText("別-");
    Find<QPushButton>(sheet->page(1), 1080)->click();
    Find<QPushButton>(sheet.get(), CMainSheet::kCancelId)->click();
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_EQ(live, before);
    EXPECT_TRUE(fakes.messages.shown.empty());  // no leave step ran
}

// Clearing shows 1, sets the cleared count to 1, and OK then returns nextNumber 1 instead of the
// live 42.
TEST_F(SheetTest, ClearMarksTheNumberClearedAndShowsOne) {
    auto sheet = Open(Live());
    ASSERT_TRUE(sheet->SetActivePage(1));
    auto* next = Find<QLineEdit>(sheet->page(1), 1040);
    EXPECT_EQ(next->text(), QStringLiteral("42"));
    Find<QPushButton>(sheet->page(1), 1080)->click();
    EXPECT_EQ(next->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet->numberCleared(), 1);
    Find<QPushButton>(sheet.get(), CMainSheet::kOkId)->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(sheet->GetSettings(Live()).save.nextNumber, 1);
}

// An x in edit 1027 of the capture page fails the integer read, so a click on tab 3 is refused and
// the schedule page is never created.
TEST_F(SheetTest, ARefusingPageKeepsTheTabAndTheSheetOpen) {
    auto sheet = Open(Live());
    Find<QLineEdit>(sheet->page(0), 1027)->setText("x");
    auto* tabs = Find<CSheetTabs>(sheet.get(), CMainSheet::kTabsId);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(sheet->activeIndex(), 0);
    EXPECT_FALSE(sheet->page(3)->created());
    EXPECT_EQ(fakes.texts(), std::vector<std::string>{"整数を入力してください。"});

    // OK also runs the active page's leave check, which refuses again, adds a second message and
    // keeps the sheet visible.
    Find<QPushButton>(sheet.get(), CMainSheet::kOkId)->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(fakes.messages.shown.size(), 2u);

    // Once fixed the tab changes; a page left earlier is not checked again on OK.
    Find<QLineEdit>(sheet->page(0), 1027)->setText("5");
    // With 5 in the edit, the capture page can be left, and the save tab becomes active.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(sheet->activeIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Changing work.x after the capture page was left does not reach the result: left stays 5, the
    // value typed in edit 1027.
    sheet->capturePage()->work.x = 0;
    Find<QPushButton>(sheet.get(), CMainSheet::kOkId)->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(sheet->GetSettings(Live()).capture.userRect.left, 5);
}

TEST_F(SheetTest, KeyboardFocusStartsOnThePageAndFollowsCtrlTab) {
    auto sheet = Open(Live());
    // The area group's checked button, not its first one.
    ASSERT_NE(sheet->focusWidget(), nullptr);
    // Object names carry the control ids, so 1030 identifies the checked area radio; Ctrl+Tab
    // moves to the next tab and puts the focus inside that page, and Ctrl+Shift+Backtab comes back
    // to 1030.
    EXPECT_EQ(sheet->focusWidget()->objectName(), QStringLiteral("1030"));
    QTest::keyClick(sheet.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet->activeIndex(), 1);
    EXPECT_TRUE(sheet->page(1)->isAncestorOf(sheet->focusWidget()));
    QTest::keyClick(sheet.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sheet->activeIndex(), 0);
    EXPECT_EQ(sheet->focusWidget()->objectName(), QStringLiteral("1030"));
}

// Each help request carries 0x20000 plus the active page's template id: 129 for the first tab and
// 136 for the ninth.
TEST_F(SheetTest, HelpAsksForTheActivePagesTopic) {
    auto sheet = Open(Live());
    Find<QPushButton>(sheet.get(), CMainSheet::kHelpId)->click();
    ASSERT_TRUE(sheet->SetActivePage(8));
    Find<QPushButton>(sheet.get(), CMainSheet::kHelpId)->click();
    EXPECT_EQ(fakes.helpContexts, (std::vector<int>{0x20000 + 129, 0x20000 + 136}));
}

// The stay-on-top hint is set only when alwaysOnTop is 1.
TEST_F(SheetTest, StaysOnTopWhenTheLiveSettingsSaySo) {
    AppSettings live = Live();
    for (int top : {0, 1}) {
        live.option.alwaysOnTop = top;
        CMainSheet sheet(QStringLiteral("ヴェマリス"), nullptr, live, fakes.services());
        EXPECT_EQ(sheet.windowFlags().testFlag(Qt::WindowStaysOnTopHint), top == 1);
    }
}

TEST_F(SheetTest, RendersEveryBuiltPage) {
    // The fake primary screen is set before the sheet is built.
    fakes.screen.primary = {0, 0, 1920, 1080};
    auto sheet = Open(Live());
    ASSERT_TRUE(test::RenderPng(sheet.get(), QStringLiteral("sheet-capture")));
    ASSERT_TRUE(sheet->SetActivePage(1));
    // After both pictures are written, only the direct children of the first two pages are checked
    // to lie inside their page's rectangle.
    ASSERT_TRUE(test::RenderPng(sheet.get(), QStringLiteral("sheet-save")));
    // Nothing of a page may stick out of it.
    for (int i : {0, 1})
        for (QWidget* c : sheet->page(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(sheet->page(i)->rect().contains(c->geometry())) << c->objectName().toStdString();
}

} // namespace
} // namespace vemaris
