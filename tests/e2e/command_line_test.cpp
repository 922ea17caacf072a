// The program's command line on the test desktop: --help, an unknown option, --capture and
// --settings handed to a running copy or starting one.
#include <algorithm>

#include "latency_support.h"
#include "program_fixture.h"

namespace {

using namespace vemaris::test;

// Runs the real program binary. ProgramTest, shown elsewhere, starts and stops copies and inspects
// their windows and files.
class CommandLine : public ProgramTest {
protected:
    // Runs the program with `args` to its end; false when it did not end in time.
    bool Run(const QStringList& args, int* code, QString* out = nullptr, QString* err = nullptr) {
        QProcess p;
        p.start(exe, args);
        // After 15 s the process is killed and reaped for up to 5 s, so no stray copy is left for
        // later tests.
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(5000);
            return false;
        }
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        return true;
    }
    QProcess* StartCapturing() {
        return StartReady([](vemaris::AppSettings& s) { s.capture.colorBits = 24; });
    }
};

bool HasJapanese(const QString& s) {
    // U+3040 through U+9FFF spans hiragana, katakana and the common CJK ideographs.
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x3040 && c.unicode() <= 0x9fff; });
}

TEST_F(CommandLine, HelpPrintsJapaneseUsageAndEndsWithZero) {
    WriteSettings([](vemaris::AppSettings&) {});
    int code = 0;
    QString out, err;
    ASSERT_TRUE(Run({QStringLiteral("--help")}, &code, &out, &err));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(HasJapanese(out)) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("--capture"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("--settings"))) << out.toStdString();
    // No window with this name and size may appear, since --help ends without starting the program
    // proper.
    EXPECT_EQ(CountWindows(QStringLiteral("Vemaris"), QStringLiteral("24x24")), 0);
}

TEST_F(CommandLine, AnUnknownOptionIsRefusedOnStderrWithTwo) {
    WriteSettings([](vemaris::AppSettings&) {});
    int code = 0;
    QString out, err;
    ASSERT_TRUE(Run({QStringLiteral("--no-such-option")}, &code, &out, &err));
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(err.trimmed().isEmpty());
    EXPECT_EQ(CountWindows(QStringLiteral("Vemaris"), QStringLiteral("24x24")), 0);
}

TEST_F(CommandLine, CaptureToARunningCopyCapturesThereAndEndsAtOnce) {
    QProcess* vm = StartCapturing();
    // Each --capture must end at once with 0, and the running copy then writes the next file.
    for (int n = 1; n <= 2; ++n) {
        int code = -1;
        ASSERT_TRUE(Run({QStringLiteral("--capture")}, &code));
        EXPECT_EQ(code, 0);
        ASSERT_TRUE(WaitFor([&] { return Files().size() == n; }, 10000)) << "no capture " << n;
    }
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("VM-00001.bmp"), QStringLiteral("VM-00002.bmp")}));
    EXPECT_EQ(Picture(Files().at(1)).size(), QSize(1920, 1080));
    EXPECT_EQ(CountWindows(QStringLiteral("Vemaris"), QStringLiteral("24x24")), 1);
    ASSERT_TRUE(Stop(vm));
    // Two captures from 1 leave the counter at 3 in the saved settings.
    EXPECT_EQ(ReadSettings().save.nextNumber, 3);
}

TEST_F(CommandLine, CaptureWithNoRunningCopyStartsOneThatCaptures) {
    WriteSettings([](vemaris::AppSettings& s) { s.capture.colorBits = 24; });
    QProcess* vm = Start({QStringLiteral("--capture")});
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 1; }, 15000));
    EXPECT_EQ(Picture(Files().at(0)).size(), QSize(1920, 1080));
    EXPECT_TRUE(WaitForIcon().valid());
    // The pause shows the started copy stays running and does not capture a second time.
    Pause(500);
    EXPECT_EQ(vm->state(), QProcess::Running);
    EXPECT_EQ(Files().size(), 1);
    EXPECT_TRUE(Stop(vm));
}

TEST_F(CommandLine, SettingsOpensTheSheetOfTheRunningCopy) {
    QProcess* vm = StartCapturing();
    int code = -1;
    ASSERT_TRUE(Run({QStringLiteral("--settings")}, &code));
    EXPECT_EQ(code, 0);
    QStringList sheets;
    // The sheet's window list is kept so the second request can be checked against it.
    ASSERT_TRUE(WaitFor([&] { return (sheets = VisibleWindows(kSheetTitle)).size() == 1; }));
    // Asked again, the same sheet comes forward.
    ASSERT_TRUE(Run({QStringLiteral("--settings")}, &code));
    EXPECT_EQ(code, 0);
    // A second --settings must bring the same sheet forward instead of opening another.
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == sheets[0]; }));
    EXPECT_EQ(VisibleWindows(kSheetTitle), sheets);
    Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(WaitFor([] { return VisibleWindows(kSheetTitle).isEmpty(); }));
    EXPECT_TRUE(Stop(vm));
}

TEST_F(CommandLine, SettingsWithNoRunningCopyStartsOneWithTheSheet) {
    WriteSettings([](vemaris::AppSettings&) {});
    QProcess* vm = Start({QStringLiteral("--settings")});
    EXPECT_TRUE(WaitFor([] { return VisibleWindows(kSheetTitle).size() == 1; }, 15000));
    EXPECT_TRUE(WaitForIcon().valid());
    Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(WaitFor([] { return VisibleWindows(kSheetTitle).isEmpty(); }));
    EXPECT_EQ(vm->state(), QProcess::Running);
    EXPECT_TRUE(Stop(vm));
}

// Figures for scripts/measure-wayland, not a check: `--capture` to a running copy until the BMP
// is closed, on the X11 path.
TEST_F(CommandLine, DISABLED_CaptureLatency) {
    QProcess* vm = StartCapturing();
    // Each run is timed separately. A negative time means no capture came, and a 300 ms pause
    // separates the runs.
    const int runs = LatencyRuns();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const double t = MsForCaptureCommand(exe, dir.path());
        ASSERT_GE(t, 0) << "no capture";
        ms.push_back(t);
        Pause(300);
    }
    PrintLatency("X11: Vemaris --capture -> BMP closed", ms);
    EXPECT_TRUE(Stop(vm));
}

}  // namespace
