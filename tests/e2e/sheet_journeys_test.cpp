// The settings sheet of the running program, driven from the keyboard as a user would: opened
// from the tray icon, brought forward, and its OK taking effect at once (settings file, capture
// key, autostart entry) without a restart.
#include <QFileInfo>
#include <QPalette>
#include <QWidget>

#include "program_fixture.h"

namespace {

using namespace vemaris::test;

class SheetJourneys : public ProgramTest {
protected:
    QProcess* StartReady() {
        return ProgramTest::StartReady([](vemaris::AppSettings& s) { s.capture.colorBits = 24; });
    }
    bool SheetClosed() {
        return WaitFor([&] { return VisibleWindows(kSheetTitle).isEmpty(); });
    }
};

TEST_F(SheetJourneys, DoubleClickOpensTheImagePageOnceAndOkWritesTheFileAtOnce) {
    QProcess* vm = StartReady();
    const QString sheet = OpenSheet();

    // Another window comes in front; a second double click brings the same sheet back.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(200, 150, 500, 400);
    other.show();
    Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.winId())});
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == QString::number(other.winId()); }));
    DoubleClick(icon);
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == sheet; }));
    EXPECT_EQ(VisibleWindows(kSheetTitle), QStringList{sheet});

    // The focus is on the image page's area group: the next button is the active window.
    Keys({QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(SheetClosed());
    EXPECT_EQ(vm->state(), QProcess::Running);
    EXPECT_EQ(ReadSettings().capture.area, 1);
    EXPECT_TRUE(Stop(vm));
}

TEST_F(SheetJourneys, HotKeyChosenOnTheKeyPageCapturesAfterOkWithoutRestart) {
    QProcess* vm = StartReady();
    Keys({QStringLiteral("Print")});
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 1; }));

    OpenSheet();
    // Five pages on to キャプチャーキー; past the check box to the key group, the user key,
    // its control, then away from it (it would take Return as the key) and OK.
    Keys({QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab"),
          QStringLiteral("ctrl+Tab"), QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Tab"),
          QStringLiteral("ctrl+shift+F12"), QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(SheetClosed());
    const vemaris::AppSettings s = ReadSettings();
    EXPECT_EQ(s.captureKey.keyMode, 1);
    EXPECT_EQ(s.captureKey.hotKeyCode, 0x7B);
    EXPECT_EQ(s.captureKey.hotKeyModifiers, 0x02 | 0x01);

    Keys({QStringLiteral("ctrl+shift+F12")});
    EXPECT_TRUE(WaitFor([&] { return Files().size() == 2; }));
    Keys({QStringLiteral("Print")});  // no longer the capture key
    Pause(1000);
    EXPECT_EQ(Files().size(), 2);
    EXPECT_TRUE(Stop(vm));
}

TEST_F(SheetJourneys, StartupBoxCreatesAndRemovesTheAutostartEntryThroughOk) {
    const QString entry = QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME")) +
                          QStringLiteral("/autostart/ヴェマリス.desktop");
    QFile::remove(entry);
    QProcess* vm = StartReady();
    for (const bool expected : {true, false}) {
        OpenSheet();
        // Back one page to オプション; its second box.
        Keys({QStringLiteral("ctrl+shift+Tab"), QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Return")});
        ASSERT_TRUE(SheetClosed());
        EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(entry) == expected; })) << expected;
        EXPECT_EQ(ReadSettings().option.startupShortcut, expected ? 1 : 0);
    }
    EXPECT_TRUE(Stop(vm));
}

}  // namespace
