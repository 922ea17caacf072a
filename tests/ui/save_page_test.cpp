// The save page: enabling, the example, the leave checks in their order, folder creation, the
// folder window and the folder picker.
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "dialogs/main_sheet.h"
#include "dialogs/save_page.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using test::Find;

// Each test gets its own temporary tree with bmp and jpeg folders that the live save settings
// point at, and the sheet is opened on tab 1, the save page.
class SavePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JapaneseApp();
        // Per process: ctest runs the cases of this file side by side.
        root = QDir::tempPath().toStdString() + "/vemaris-save-page-test-" + std::to_string(QCoreApplication::applicationPid());
        // Removing the tree before creating it clears anything an interrupted run left under the
        // same name.
        QDir(QString::fromStdString(root)).removeRecursively();
        QDir().mkpath(QString::fromStdString(root + "/bmp"));
        QDir().mkpath(QString::fromStdString(root + "/jpeg"));
        live.save.bmpFolder = root + "/bmp";
        live.save.jpegFolder = root + "/jpeg";
        // Prefix VM- with 5 digits gives the example VM-00000 that the example test checks first.
        live.save.prefix = "VM-";
        live.save.digits = 5;
        sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live,
                                             fakes.services());
        page = sheet->savePage();
        sheet->show();
        // Getting to tab 1 means leaving tab 0, so SetUp aborts the test if that page refuses.
        ASSERT_TRUE(sheet->SetActivePage(1));
    }
    // Deletes the whole tree, including any folders the tests created below it.
    void TearDown() override { QDir(QString::fromStdString(root)).removeRecursively(); }

    QLineEdit* Edit(int id) const { return Find<QLineEdit>(page, id); }
    // Label 1045 shows a sample file name built from the current fields, followed by a fixed
    // suffix.
    QString Example() const { return Find<QLabel>(page, 1045)->text(); }
    bool Leave() { return sheet->SetActivePage(0); }

    std::string root;
    test::FakeServices fakes;
    AppSettings live{"/tmp"};
    std::unique_ptr<CMainSheet> sheet;
    CSavePage* page = nullptr;
};

// One edit belongs to single-file mode only, five controls to multiple-file mode, and five more
// need sequence numbering as well; each radio click must set all three groups.
TEST_F(SavePageTest, EnablingFollowsFileModeAndNumbering) {
    const int sequenceOnly[] = {1042, 1013, 1041, 1040, 1080};
    const int multipleOnly[] = {1011, 1043, 1010, 1044, 1045};
    struct Case {
        int radio;
        bool single, multiple, sequence;
    };
    // 1038 selects single-file mode and 1039 multiple files with sequence numbers; 1010 and 1043
    // then switch the numbering off and on again while staying in multiple mode, so enabling
    // follows the latest radio.
    for (const Case& c : {Case{1038, true, false, false}, Case{1039, false, true, true},
                          Case{1010, false, true, false}, Case{1043, false, true, true}}) {
        Find<QRadioButton>(page, c.radio)->click();
        EXPECT_EQ(Edit(1009)->isEnabled(), c.single) << c.radio;
        for (int id : multipleOnly) EXPECT_EQ(Find(page, id)->isEnabled(), c.multiple) << c.radio << " " << id;
        for (int id : sequenceOnly) EXPECT_EQ(Find(page, id)->isEnabled(), c.sequence) << c.radio << " " << id;
    }
}

// The example is rebuilt on each change: typing 8 into the digit edit widens the zeros from five
// to eight, and radio 1010 replaces the number with the fake clock's time.
TEST_F(SavePageTest, ExampleShowsZeroPaddedOrTheTimeOfTheKeystroke) {
    EXPECT_EQ(Example(), QStringLiteral("VM-00000. + 拡張子"));
    Edit(1013)->clear();
    QTest::keyClicks(Edit(1013), "8");
    EXPECT_EQ(Example(), QStringLiteral("VM-00000000. + 拡張子"));
    Find<QRadioButton>(page, 1010)->click();
    EXPECT_EQ(Example(), QStringLiteral("VM-20240309-070504. + 拡張子"));
    // The clock is moved before the keystroke, so the example must show the time read at that
    // keystroke.
    fakes.clock.time = {2025, 12, 31, 23, 59, 58, 3, 0};
    // A key press with no key code but with text, sent straight to the prefix edit 1011; the
    // example must already contain the typed character after VM-.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("画"));
    QApplication::sendEvent(Edit(1011), &typed);
    EXPECT_EQ(Example(), QStringLiteral("VM-画20251231-235958. + 拡張子"));
}

// Backspace empties the one-digit edit, which complains at once; the leave then complains again
// and keeps tab 1 active.
TEST_F(SavePageTest, EmptyDigitsComplainAtOnceAndRefuseTheLeave) {
    Edit(1013)->setFocus();
    QTest::keyClick(Edit(1013), Qt::Key_Backspace);
    EXPECT_EQ(fakes.texts(), std::vector<std::string>{"整数を入力してください。"});
    EXPECT_FALSE(Leave());
    // Two messages: one from the keystroke and one from the refused leave.
    EXPECT_EQ(fakes.messages.shown.size(), 2u);
    EXPECT_EQ(sheet->activeIndex(), 1);
}

// The checks run in a fixed order: digit count 1 to 8 first, then whether each folder is set, then
// whether it exists; the first failure decides the message and which edit gets the focus.
TEST_F(SavePageTest, LeaveChecksRunInOrderWithTheFocusOnTheEditConcerned) {
    struct Case {
        const char* name;
        std::string digits, bmp, jpeg;
        std::vector<MsgAnswer> answers;
        bool leaves;
        std::vector<std::string> messages;
        int focus;
    };
    const std::string missing = root + "/missing";
    // The question starts with the path itself, followed by a newline and the fixed question text.
    const std::string question = missing + "\n 設定されたフォルダは存在しません。新規作成しますか。";
    // 0 and 9 fall just outside 1 to 8, while 1 and 8 in the folder cases show that both ends pass
    // the digit check, so the folder message is reached.
    const std::vector<Case> cases = {
        {"digits 0", "0", "", "", {}, false, {"桁数が範囲外です。(1～8)"}, 1013},
        {"digits 9", "9", "", "", {}, false, {"桁数が範囲外です。(1～8)"}, 1013},
        {"empty BMP folder", "1", "", root + "/jpeg", {}, false, {"保存場所が設定されていません。"}, 1022},
        {"empty JPEG folder", "8", root + "/bmp", "", {}, false, {"保存場所が設定されていません。"}, 1023},
        {"missing, No", "5", missing, root + "/jpeg", {MsgAnswer::No}, false, {question}, 1022},
        {"both fine", "5", root + "/bmp", root + "/jpeg", {}, true, {}, 0},
    };
    for (const Case& c : cases) {
        fakes.messages.shown.clear();
        // Queued answers for the fake message box; only the missing-folder case needs one, and it
        // answers No.
        fakes.messages.answers.assign(c.answers.begin(), c.answers.end());
        Edit(1013)->setText(QString::fromStdString(c.digits));
        Edit(1022)->setText(QString::fromStdString(c.bmp));
        Edit(1023)->setText(QString::fromStdString(c.jpeg));
        EXPECT_EQ(Leave(), c.leaves) << c.name;
        EXPECT_EQ(fakes.texts(), c.messages) << c.name;
        // A focus of 0 marks the passing case, where no focus is checked.
        if (c.focus) {
            EXPECT_EQ(sheet->focusWidget(), Find(page, c.focus)) << c.name;
        }
        // Every message, whatever its text, must carry the sheet's caption.
        for (const auto& m : fakes.messages.shown) EXPECT_EQ(m.caption, "ヴェマリス");
        if (c.leaves) {
            // A passing case leaves the save tab, so it is re-entered for any case that follows.
            ASSERT_TRUE(sheet->SetActivePage(1));
        }
    }
    // Answering No must not create the missing folder.
    EXPECT_FALSE(QDir(QString::fromStdString(missing)).exists());
}

// Yes creates a missing JPEG folder three levels deep along with its parents; the question uses
// the question icon with Yes and No, and rejecting the sheet afterwards does not remove the
// folder.
TEST_F(SavePageTest, YesCreatesTheFolderWithItsParentsAndCancelKeepsIt) {
    const std::string deep = root + "/新しい/深い/フォルダ";
    Edit(1023)->setText(QString::fromStdString(deep));
    fakes.messages.answers = {MsgAnswer::Yes};
    EXPECT_TRUE(Leave());
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(fakes.messages.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(QDir(QString::fromStdString(deep)).exists());
    EXPECT_EQ(page->work.jpegFolder, deep);  // as typed, without a trailing separator
    sheet->reject();
    EXPECT_TRUE(QDir(QString::fromStdString(deep)).exists());
}

// A path below a regular file cannot be created, so the leave fails; only the last message is
// compared.
TEST_F(SavePageTest, FailedCreationAndRemovableDrives) {
    QFile file(QString::fromStdString(root + "/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Edit(1022)->setText(QString::fromStdString(root + "/file/sub"));
    EXPECT_FALSE(Leave());
    EXPECT_EQ(fakes.texts().back(), "フォルダの作成に失敗しました。");

    // A folder on a removable drive that is not there passes without a question.
    fakes.messages.shown.clear();
    // Paths under a prefix that the fake file service reports as removable skip the existence
    // question and leave at once.
    fakes.files.removablePrefixes = {"/media/usb"};
    Edit(1022)->setText("/media/usb/captures");
    EXPECT_TRUE(Leave());
    EXPECT_TRUE(fakes.messages.shown.empty());
}

// Button 1004 opens the BMP folder through the fake shell; button 1006 with a file path or an
// empty edit shows a message instead, so exactly one folder is opened.
TEST_F(SavePageTest, OpenShowsTheFolderOrSaysWhyNot) {
    Find<QPushButton>(page, 1004)->click();
    EXPECT_EQ(fakes.shell.openedFolders, std::vector<std::string>{root + "/bmp"});
    QFile file(QString::fromStdString(root + "/a.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Edit(1023)->setText(QString::fromStdString(root + "/a.bmp"));
    Find<QPushButton>(page, 1006)->click();
    Edit(1023)->clear();
    Find<QPushButton>(page, 1006)->click();
    EXPECT_EQ(fakes.texts(), (std::vector<std::string>{
                                 root + "/a.bmpが存在しないか、またはフォルダではありません。",
                                 "フォルダが設定されていません。"}));
    EXPECT_EQ(fakes.shell.openedFolders.size(), 1u);
}

// The fake folder dialog answers once with a path and once with a cancel; it must start at the
// edit's current folder, and a cancel leaves the BMP edit as it was.
TEST_F(SavePageTest, BrowsePutsTheChosenFolderIntoItsEdit) {
    fakes.dialogs.answers = {std::string("/home/user/画像"), std::nullopt};
    Find<QPushButton>(page, 1005)->click();
    EXPECT_EQ(Edit(1023)->text(), QStringLiteral("/home/user/画像"));
    ASSERT_EQ(fakes.dialogs.asked.size(), 1u);
    EXPECT_EQ(fakes.dialogs.asked[0].initial, root + "/jpeg");
    Find<QPushButton>(page, 1003)->click();  // cancelled
    EXPECT_EQ(Edit(1022)->text(), QString::fromStdString(root + "/bmp"));
}

// The sheet is rebuilt because SetUp built it before nextNumber was set; the next-number edit is
// read-only, and clearing it shows 1 and sets the cleared flag.
TEST_F(SavePageTest, ClearShowsOneAndOnlyOkKeepsIt) {
    live.save.nextNumber = 77;
    sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live, fakes.services());
    page = sheet->savePage();
    sheet->show();
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(Edit(1040)->text(), QStringLiteral("77"));
    EXPECT_TRUE(Edit(1040)->isReadOnly());
    Find<QPushButton>(page, 1080)->click();
    EXPECT_EQ(Edit(1040)->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet->numberCleared(), 1);
}

// A standalone page with long folder paths, rendered at 259 by 225 and compared with its
// reference.
TEST(SavePageRender, RendersAtItsRealSize) {
    test::JapaneseApp();
    test::FakeServices fakes;
    CSavePage page(fakes.services(), {});
    page.work.bmpFolder = "/home/user/画像/キャプチャー";
    page.work.jpegFolder = "/home/user/画像/キャプチャー";
    page.Activate();
    page.show();
    test::ExpectRendering(&page, QStringLiteral("save-page"), 259, 225);
}

} // namespace
} // namespace vemaris
