// Settings pages against the real sound service of the test desktop: the alarm page's test
// button plays on the null sink, and changing the tab stops it.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>

#include "../desktop_test_support.h"
#include "dialogs/alarm_page.h"
#include "dialogs/main_sheet.h"
#include "platform/fake/fake_messages.h"
#include "platform/qt/services.h"

namespace vemaris {
namespace {

using test::app;
using test::spin;

// The streams the sound server is playing, as pactl lists them.
QString SinkInputs() {
    QProcess p;
    p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!p.waitForFinished(5000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A 16-bit mono PCM WAV of a 440 Hz tone, long enough to be still playing when looked at.
bool WriteTone(const QString& path, int seconds) {
    const int rate = 22050;
    const quint32 samples = static_cast<quint32>(rate * seconds);
    QByteArray data;
    data.reserve(static_cast<int>(samples * 2));
    for (quint32 i = 0; i < samples; ++i) {
        const auto v = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        data.append(static_cast<char>(v & 0xFF));
        data.append(static_cast<char>((v >> 8) & 0xFF));
    }
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        b[0] = static_cast<char>(v & 0xFF);
        b[1] = static_cast<char>(v >> 8);
        return b;
    };
    QByteArray wav = "RIFF" + le32(36 + static_cast<quint32>(data.size())) + "WAVEfmt " + le32(16) + le16(1) +
                     le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" +
                     le32(static_cast<quint32>(data.size())) + data;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

TEST(AlarmPageE2e, TestPlaysOnTheSinkAndChangingTheTabStopsIt) {
    NEED_DESKTOP();
    app();
    if (QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("info")}) != 0)
        GTEST_SKIP() << "no sound server";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tone = dir.path() + QStringLiteral("/試験 音.wav");
    ASSERT_TRUE(WriteTone(tone, 20));

    platform::qt::CanberraSound sound;
    platform::fake::FakeMessages messages;
    SheetServices services;
    services.sound = &sound;
    services.messages = &messages;
    AppSettings live{dir.path().toStdString()};
    live.alarm.soundFile = tone.toStdString();
    CMainSheet sheet(QStringLiteral("ヴェマリス"), nullptr, live, services);
    sheet.show();
    ASSERT_TRUE(sheet.SetActivePage(4));
    sheet.alarmPage()->findChild<QPushButton*>(QStringLiteral("1101"))->click();
    EXPECT_TRUE(spin([&] { return SinkInputs().contains(tone); })) << SinkInputs().toStdString();
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_TRUE(sheet.SetActivePage(5));
    EXPECT_TRUE(spin([&] { return !SinkInputs().contains(tone); })) << SinkInputs().toStdString();
}

} // namespace
} // namespace vemaris
