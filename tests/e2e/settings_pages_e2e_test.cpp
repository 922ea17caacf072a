// Settings pages against the real sound service of the test desktop: the alarm page's test
// button plays on the null sink, and changing the tab stops it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>

#include "../desktop_test_support.h"
#include "sound_test_support.h"
#include "dialogs/alarm_page.h"
#include "dialogs/main_sheet.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_messages.h"
#include "platform/qt/services.h"

namespace vemaris {
namespace {

using test::App;
using test::spin;
using test::SoundServer;
using test::StreamPlaying;

// The sheet is built from `live`, the real sound service and fake messages and clock; page 4 is
// expected to hold the alarm page, whose button named "1101" plays `live.alarm.soundFile`.
TEST(AlarmPageE2e, TestPlaysOnTheSinkAndChangingTheTabStopsIt) {
    NEED_DESKTOP();
    App();
    NEED_SERVICE(SoundServer(), "the sound server");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name has Japanese characters and a space, and StreamPlaying looks for this same path
    // among the server's streams.
    const std::string tone = dir.path().toStdString() + "/試験 音.wav";
    ASSERT_TRUE(test::WriteToneWav(tone, 20));

    platform::qt::CanberraSound sound;
    platform::fake::FakeMessages messages;
    platform::fake::FakeClock clock;
    SheetServices services;
    services.clock = &clock;
    services.sound = &sound;
    services.messages = &messages;
    AppSettings live{dir.path().toStdString()};
    live.alarm.soundFile = tone;
    CMainSheet sheet(QStringLiteral("ヴェマリス"), nullptr, live, services);
    sheet.show();
    ASSERT_TRUE(sheet.SetActivePage(4));
    sheet.alarmPage()->findChild<QPushButton*>(QStringLiteral("1101"))->click();
    // spin polls until the stream appears; on failure the current sink inputs are printed for
    // diagnosis.
    EXPECT_TRUE(spin([&] { return StreamPlaying(tone); })) << test::SinkInputs();
    // Playing must not show any message.
    EXPECT_TRUE(messages.shown.empty());
    // Moving to another page has to end playback, so this waits for the stream to disappear.
    ASSERT_TRUE(sheet.SetActivePage(5));
    EXPECT_TRUE(spin([&] { return !StreamPlaying(tone); })) << test::SinkInputs();
}

} // namespace
} // namespace vemaris
