// The program in the real headless Wayland session (scripts/lib/wayland.sh, run there as the
// session's user): `--capture` to a running copy takes the compositor's picture through the
// desktop portal, in each area mode, and leaves the portal's file behind nowhere; with the
// portal's backend gone nothing is written; `--settings` opens the sheet on XWayland; `--capture`
// with no running copy starts one. Run only by that session's step of scripts/test-all.
#include <QFileInfo>
#include <cstdlib>

#include "latency_support.h"
#include "program_fixture.h"

namespace {

using namespace vemaris::test;

constexpr QRgb kBackground = 0x402010;  // the session's output: 1280x800 of one colour
const QSize kOutput(1280, 800);
// The wlr backend writes every picture to this one file.
const QString kBackendFile = QStringLiteral("/tmp/out.png");

// Runs a function of scripts/lib/wayland.sh (or of the copy VEMARIS_WAYLAND_SCRIPT names) against
// the running session.
bool SessionControl(const QString& function) {
    const QString script = qEnvironmentVariableIsSet("VEMARIS_WAYLAND_SCRIPT")
                               ? qEnvironmentVariable("VEMARIS_WAYLAND_SCRIPT")
                               : QStringLiteral(VEMARIS_SOURCE_DIR "/scripts/lib/wayland.sh");
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(". \"$0\" && ") + function, script});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class WaylandSession : public ProgramTest {
protected:
    void SetUp() override {
        if (!std::getenv("VEMARIS_TEST_WAYLAND") || !std::getenv("WAYLAND_DISPLAY") || !std::getenv("VEMARIS_WAYLAND_DIR"))
            FAIL() << "runs only inside the Wayland test session (scripts/lib/wayland.sh)";
        // The fixture's X tools and the program's windows use XWayland's display here.
        qputenv("VEMARIS_TEST_DESKTOP", "1");
        ProgramTest::SetUp();
    }
    // The program running, known by its main window on XWayland (sway has no tray for its icon).
    QProcess* StartRunning(const std::function<void(vemaris::AppSettings&)>& edit = {}) {
        WriteSettings([&](vemaris::AppSettings& s) {
            s.capture.colorBits = 24;
            if (edit) edit(s);
        });
        QProcess* vm = Start();
        EXPECT_TRUE(WaitForMainWindow()) << "the program's window did not appear";
        Pause(1000);
        return vm;
    }
    bool WaitForMainWindow() {
        return WaitFor([] { return FindWindow(QStringLiteral("Vemaris"), {}).valid(); }, 15000);
    }
    bool Capture() {
        QProcess p;
        p.start(exe, {QStringLiteral("--capture")});
        return p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
};

TEST_F(WaylandSession, CaptureToARunningCopyWritesTheCompositorsPictureEachTime) {
    QProcess* vm = StartRunning();
    for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(Capture());
        ASSERT_TRUE(WaitFor([&] { return Files().size() == n; }, 15000)) << "no capture " << n;
        Pause(300);
        const QImage img = Picture(Files().at(n - 1));
        EXPECT_EQ(img.size(), kOutput);
        EXPECT_TRUE(Uniform(img, kBackground)) << Files().at(n - 1).toStdString();
        EXPECT_FALSE(QFileInfo::exists(kBackendFile)) << "the portal's picture was left behind";
    }
    ASSERT_TRUE(Stop(vm));
    EXPECT_EQ(ReadSettings().save.nextNumber, 3);
}

struct AreaCase {
    const char* name;
    std::int32_t area;
    QSize size;
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class WaylandAreas : public WaylandSession, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(WaylandAreas, EachAreaIsCutFromTheCompositorsPicture) {
    const AreaCase& c = GetParam();
    QProcess* vm = StartRunning([&](vemaris::AppSettings& s) {
        s.capture.area = c.area;
        s.capture.userRect = {100, 50, 500, 350};
    });
    ASSERT_TRUE(Capture());
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 1; }, 15000));
    Pause(300);
    const QImage img = Picture(Files().at(0));
    EXPECT_EQ(img.size(), c.size);
    EXPECT_TRUE(Uniform(img, kBackground));
    EXPECT_FALSE(QFileInfo::exists(kBackendFile));
    EXPECT_TRUE(Stop(vm));
}

// No KWin here: the active window's area is the desktop.
INSTANTIATE_TEST_SUITE_P(Areas, WaylandAreas,
                         ::testing::Values(AreaCase{"Desktop", 0, QSize(1280, 800)}, AreaCase{"ActiveWindow", 1, QSize(1280, 800)},
                                           AreaCase{"UserRectangle", 2, QSize(400, 300)}),
                         [](const auto& p) { return std::string(p.param.name); });

// The output at scale 2: XWayland, where the program counts, has 640 x 400 of it, while the
// compositor's picture has 1280 x 800. The desktop is the whole output at XWayland's size.
TEST_F(WaylandSession, AtOutputScaleTwoTheDesktopIsTheWholeOutputInXWaylandsPixels) {
    auto sway = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("swaymsg"), args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const QStringList output{QStringLiteral("output"), QStringLiteral("HEADLESS-1"), QStringLiteral("scale")};
    ASSERT_TRUE(sway(output + QStringList{QStringLiteral("2")})) << "sway did not take the scale";
    struct Back {
        std::function<bool(const QStringList&)> run;
        QStringList args;
        ~Back() { EXPECT_TRUE(run(args)) << "the output's scale did not go back to 1"; }
    } back{sway, output + QStringList{QStringLiteral("1")}};
    ASSERT_TRUE(WaitFor([] { return RunTool(QStringLiteral("xdpyinfo"), {}).contains(QStringLiteral("640x400 pixels")); }))
        << "XWayland did not follow the scale";
    // Two windows, tiled side by side by sway: red on the left half, green on the right.
    const QColor red(0xcc, 0x22, 0x22), green(0x22, 0xaa, 0x44);
    auto left = Solid(QRect(0, 0, 200, 200), red, QStringLiteral("e2e left"));
    auto right = Solid(QRect(0, 0, 200, 200), green, QStringLiteral("e2e right"));
    Pause(1500);
    QProcess* vm = StartRunning();
    ASSERT_TRUE(Capture());
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 1; }, 15000));
    Pause(300);
    const QImage img = Picture(Files().at(0));
    ASSERT_EQ(img.size(), QSize(640, 400));
    EXPECT_EQ(QColor(img.pixel(160, 240)), red) << "the left half";
    EXPECT_EQ(QColor(img.pixel(480, 240)), green) << "the right half";
    EXPECT_FALSE(QFileInfo::exists(kBackendFile));
    EXPECT_TRUE(Stop(vm));
}

TEST_F(WaylandSession, WithThePortalsBackendGoneNothingIsWrittenAndTheNumberStays) {
    QProcess* vm = StartRunning();
    ASSERT_TRUE(SessionControl(QStringLiteral("wayland_backend_stop"))) << "could not stop the portal's backend";
    struct Restart {
        ~Restart() { EXPECT_TRUE(SessionControl(QStringLiteral("wayland_backend_start"))) << "the backend did not come back"; }
    } restart;
    ASSERT_TRUE(Capture());
    Pause(10000);  // past the program's wait for an answer
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(vm->state(), QProcess::Running);
    ASSERT_TRUE(Stop(vm));
    EXPECT_EQ(ReadSettings().save.nextNumber, 1);
}

TEST_F(WaylandSession, SettingsOpensTheSheetOnXWayland) {
    QProcess* vm = StartRunning();
    QProcess p;
    p.start(exe, {QStringLiteral("--settings")});
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 0);
    QStringList sheets;
    ASSERT_TRUE(WaitFor([&] { return (sheets = VisibleWindows(kSheetTitle)).size() == 1; }, 15000));
    // The sheet takes the keyboard: Esc closes it, then the program can end.
    Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), sheets[0]});
    Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(WaitFor([] { return VisibleWindows(kSheetTitle).isEmpty(); }));
    EXPECT_TRUE(Stop(vm));
}

TEST_F(WaylandSession, CaptureWithNoRunningCopyStartsOneThatCaptures) {
    WriteSettings([](vemaris::AppSettings& s) { s.capture.colorBits = 24; });
    QProcess* vm = Start({QStringLiteral("--capture")});
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 1; }, 20000));
    Pause(300);
    const QImage img = Picture(Files().at(0));
    EXPECT_EQ(img.size(), kOutput);
    EXPECT_TRUE(Uniform(img, kBackground));
    EXPECT_EQ(vm->state(), QProcess::Running);
    EXPECT_TRUE(Stop(vm));
}

// Figures for scripts/measure-wayland, not a check: `--capture` to a running copy until the BMP
// is closed, beside grim writing a PNG of the same output.
TEST_F(WaylandSession, DISABLED_CaptureLatency) {
    QProcess* vm = StartRunning();
    const int runs = LatencyRuns();
    std::vector<double> program, grim;
    for (int i = 0; i < runs; ++i) {
        const double t = MsForCaptureCommand(exe, dir.path());
        ASSERT_GE(t, 0) << "no capture";
        program.push_back(t);
        Pause(300);
        QProcess g;
        const double tg = MsUntilClosed(dir.path(), QStringLiteral(".png"), [&] {
            g.start(QStringLiteral("grim"), {dir.filePath(QStringLiteral("grim-%1.png").arg(i))});
        });
        g.waitForFinished(10000);
        ASSERT_GE(tg, 0) << "grim wrote nothing";
        grim.push_back(tg);
        Pause(300);
    }
    PrintLatency("Wayland: Vemaris --capture -> BMP closed", program);
    PrintLatency("Wayland: grim -> PNG closed", grim);
    EXPECT_TRUE(Stop(vm));
}

}  // namespace
