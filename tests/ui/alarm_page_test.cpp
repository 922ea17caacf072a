// The alarm page: the test button's three cases, restart and stop of the test sound, and the
// sound file browser.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "dialogs/alarm_page.h"
#include "dialogs/main_sheet.h"
#include "sheet_test_support.h"

namespace vemaris {
namespace {

using test::Find;

// This is the alarm page's index in the sheet; kPage + 1 and 0 are used to leave it.
constexpr int kPage = 4;
// The page must show exactly this message both for a folder and for a missing file.
constexpr const char* kNotFound = "アラームファイルが見つかりません。";

class AlarmPageTest : public ::testing::Test {
protected:
    // Each test starts with the alarm enabled on an existing empty sound file and the sheet shown
    // on the alarm page.
    void SetUp() override {
        test::JapaneseApp();
        ASSERT_TRUE(temp.isValid());  // one folder per run: test cases may run side by side
        root = temp.path().toStdString();
        // A folder whose name ends in .wav checks that the test button refuses a path that exists
        // but is not a file.
        QDir().mkpath(QString::fromStdString(root + "/folder.wav"));
        // The fake sound service logs "play " followed by this path verbatim, spaces and Japanese
        // characters included.
        sound = root + "/ベル 1.wav";
        QFile f(QString::fromStdString(sound));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        live.alarm.enabled = 1;
        live.alarm.soundFile = sound;
        sheet = std::make_unique<CMainSheet>(QStringLiteral("ヴェマリス"), nullptr, live, fakes.services());
        page = sheet->alarmPage();
        sheet->show();
        ASSERT_TRUE(sheet->SetActivePage(kPage));
    }
    // The controls are looked up by dialog ID: 1008 is the file field, 1101 the test button and
    // 1009 the browse button.
    QLineEdit* File() { return Find<QLineEdit>(page, 1008); }
    void Test() { Find<QPushButton>(page, 1101)->click(); }

    QTemporaryDir temp;
    std::string root, sound;
    test::FakeServices fakes;
    AppSettings live{"/tmp"};
    std::unique_ptr<CMainSheet> sheet;
    CAlarmPage* page = nullptr;
};

// An empty name produces no sound and no message. A folder or a missing file produces the
// not-found message. An existing file is played.
TEST_F(AlarmPageTest, TestPlaysAFileComplainsOfAFolderOrMissingFileAndIgnoresNoName) {
    struct Case {
        std::string file;
        std::vector<std::string> sounds, messages;
    };
    const std::vector<Case> cases = {
        {"", {}, {}},  // no beep either
        {root + "/folder.wav", {}, {kNotFound}},
        {root + "/missing.wav", {}, {kNotFound}},
        {sound, {"play " + sound}, {}},
    };
    for (const Case& c : cases) {
        fakes.sound.log.clear();
        fakes.messages.shown.clear();
        File()->setText(QString::fromStdString(c.file));
        Test();
        EXPECT_EQ(fakes.sound.log, c.sounds) << c.file;
        EXPECT_EQ(fakes.texts(), c.messages) << c.file;
        // Every message the page shows uses the exclamation icon.
        for (const auto& m : fakes.messages.shown) EXPECT_EQ(m.icon, platform::MsgIcon::Exclamation);
    }
}

TEST_F(AlarmPageTest, PressingAgainRestartsAndLeavingStopsTheSound) {
    Test();
    Test();
    // Pressing again closes the playing sound before it plays the file once more.
    EXPECT_EQ(fakes.sound.log, (std::vector<std::string>{"play " + sound, "close", "play " + sound}));
    ASSERT_TRUE(sheet->SetActivePage(kPage + 1));
    ASSERT_FALSE(fakes.sound.log.empty());
    EXPECT_EQ(fakes.sound.log.back(), "close");
    EXPECT_TRUE(fakes.sound.playing.empty());
    // Nothing playing: leaving again closes nothing, and a missing file is no reason to stay.
    ASSERT_TRUE(sheet->SetActivePage(kPage));
    // On leaving, the field's text goes into the page's work copy even when that file does not
    // exist.
    File()->setText("/no/such.wav");
    const auto before = fakes.sound.log.size();
    EXPECT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(fakes.sound.log.size(), before);
    EXPECT_EQ(page->work.soundFile, "/no/such.wav");
}

TEST_F(AlarmPageTest, BrowseStartsAtTheFileAndFillsTheChosenOne) {
    // Answers are taken in order: the first dialog returns a path, and the second, with nullopt,
    // acts as a cancel.
    fakes.dialogs.answers = {std::string("/usr/share/sounds/新しい.wav"), std::nullopt};
    Find<QPushButton>(page, 1009)->click();
    ASSERT_EQ(fakes.dialogs.asked.size(), 1u);
    const auto& asked = fakes.dialogs.asked[0];
    EXPECT_EQ(asked.title, "サウンドファイルの設定");
    EXPECT_EQ(asked.filter, "ｻｳﾝﾄﾞ (*.wav)|*.wav||");
    EXPECT_EQ(asked.defaultExt, "wav");
    EXPECT_EQ(asked.initial, sound);
    EXPECT_EQ(File()->text(), QStringLiteral("/usr/share/sounds/新しい.wav"));
    Find<QPushButton>(page, 1009)->click();  // cancelled
    EXPECT_EQ(File()->text(), QStringLiteral("/usr/share/sounds/新しい.wav"));
    ASSERT_TRUE(sheet->SetActivePage(0));
    // The chosen path reaches the settings only after the page has been left.
    EXPECT_EQ(sheet->GetSettings(live).alarm.soundFile, "/usr/share/sounds/新しい.wav");
}

TEST_F(AlarmPageTest, TheTestButtonShowsTheLoudspeaker) {
    auto* b = Find<QPushButton>(page, 1101);
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(b->iconSize(), QSize(16, 16));
}

TEST(AlarmPageRender, RendersAtItsRealSize) {
    test::JapaneseApp();
    test::FakeServices fakes;
    CAlarmPage page(fakes.services());
    page.work.enabled = 1;
    page.work.soundFile = "/usr/share/sounds/alsa/Front_Center.wav";
    // Activate is called before show on this standalone page, which is then checked against the
    // stored 259 by 225 rendering.
    page.Activate();
    page.show();
    test::ExpectRendering(&page, QStringLiteral("alarm-page"), 259, 225);
}

} // namespace
} // namespace vemaris
