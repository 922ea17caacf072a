// Two monitors and high-density scales on the test desktop: the primary (1920 x 1200) at
// +1280+0 and a second (1280 x 1024) at 0,176, set as RandR monitors, with the program run at Qt
// scale 1, 1.5 and 2. What the user marks is what is captured, in the screen's own pixels.
#include <QColor>
#include <cmath>
#include <functional>

#include "program_fixture.h"

namespace {

using namespace vemaris::test;
using vemaris::AppSettings;

constexpr QRect kPrimary(1280, 0, 1920, 1200);
constexpr QRect kSecond(0, 176, 1280, 1024);

// The frame the window manager drew around a window (left, top, right, bottom).
QMargins FrameExtents(const QString& id) {
    const QString extents = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const auto m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

// A window's outer rectangle as the window manager framed it: the client's place less the
// frame extents it published.
QRect OuterFrame(const QString& id) {
    const QString info = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    auto value = [&](const char* label) {
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    const QMargins m = FrameExtents(id);
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))
        .marginsAdded(m);
}

// Replaces the X resources programs read as they start.
bool LoadResources(const QString& text) {
    QProcess p;
    p.start(QStringLiteral("xrdb"), {QStringLiteral("-load"), QStringLiteral("-")});
    p.write(text.toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QImage Root(const QRect& r) {
    QTemporaryDir d;
    const QString file = d.filePath(QStringLiteral("root.png"));
    RunTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                   QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                                   file});
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

class Monitors : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        const QString list = RunTool(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
        ASSERT_TRUE(list.contains(QStringLiteral("*P 1920/")) && list.contains(QStringLiteral("+1280+0")) &&
                    list.contains(QStringLiteral("1280/")) && list.contains(QStringLiteral("+0+176")))
            << "the desktop lacks its two monitors:\n" << qPrintable(list);
    }
    void TearDown() override {
        ProgramTest::TearDown();
        qunsetenv("QT_SCALE_FACTOR");
    }
    // Captures through a second start, as a desktop shortcut does; the new BMP.
    QString CaptureOnce() {
        // Each start counts from the number its settings say: the earlier files go first.
        for (const QString& f : Files()) QFile::remove(dir.filePath(f));
        const QStringList before;
        QProcess p;
        p.start(exe, {QStringLiteral("--capture")});
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
        QString made;
        EXPECT_TRUE(WaitFor([&] {
            for (const QString& f : Files())
                if (!before.contains(f)) made = f;
            return !made.isEmpty();
        })) << "no capture appeared";
        Pause(300);  // the file is complete once the number moved on; a moment is plenty
        return made.isEmpty() ? QString() : dir.filePath(made);
    }
    static void Settings24(AppSettings& s, int area) {
        s.capture.area = area;
        s.capture.colorBits = 24;
        s.capture.outputBmp = 1;
        s.capture.includeCursor = 0;
        s.captureKey.enabled = 0;
    }
};

TEST_F(Monitors, DesktopIsThePrimaryMonitorAndAWindowElsewhereIsCapturedWhole) {
    auto onPrimary = Solid(QRect(1500, 200, 300, 200), QColor(0x22, 0xaa, 0x44), QStringLiteral("e2e primary"));
    auto onSecond = Solid(QRect(200, 400, 400, 300), QColor(0x33, 0x66, 0xcc), QStringLiteral("e2e second"));
    Pause(500);
    StartReady([](AppSettings& s) { Settings24(s, vemaris::kAreaDesktop); });

    const QImage desktop(CaptureOnce());
    ASSERT_EQ(desktop.size(), kPrimary.size());
    const QImage truth = Root(kPrimary);
    ASSERT_EQ(truth.size(), kPrimary.size());
    // The green window sits where the primary monitor shows it; the blue one is not on it.
    EXPECT_EQ(desktop.pixel(1500 - 1280 + 150, 300), truth.pixel(1500 - 1280 + 150, 300));
    EXPECT_EQ(QColor(desktop.pixel(1500 - 1280 + 150, 300)), QColor(0x22, 0xaa, 0x44));
    int differing = 0;
    for (int y = 0; y < truth.height(); y += 7)
        for (int x = 0; x < truth.width(); x += 7) differing += desktop.pixel(x, y) != truth.pixel(x, y);
    EXPECT_LE(differing, 40) << "the picture is not the primary monitor's (only the tray's clock may move)";

    // The blue window, active, wholly on the second monitor: its whole frame.
    WriteSettings([](AppSettings& s) { Settings24(s, vemaris::kAreaActiveWindow); });
    ASSERT_TRUE(Stop(running.back().get()));
    StartReady([](AppSettings& s) { Settings24(s, vemaris::kAreaActiveWindow); });
    onSecond->activateWindow();
    onSecond->raise();
    const QString secondId = QString::number(onSecond->winId());
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == secondId; }));
    const QRect frame = OuterFrame(secondId);
    ASSERT_TRUE(kSecond.contains(frame)) << frame.x() << "," << frame.y();
    const QImage window(CaptureOnce());
    EXPECT_EQ(window.size(), frame.size());
    EXPECT_EQ(QColor(window.pixel(window.width() / 2, window.height() / 2)), QColor(0x33, 0x66, 0xcc));
    // And one on the primary, from the primary.
    onPrimary->activateWindow();
    onPrimary->raise();
    const QString primaryId = QString::number(onPrimary->winId());
    ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == primaryId; }));
    const QImage other(CaptureOnce());
    EXPECT_EQ(other.size(), OuterFrame(primaryId).size());
    EXPECT_EQ(QColor(other.pixel(other.width() / 2, other.height() / 2)), QColor(0x22, 0xaa, 0x44));
}

TEST_F(Monitors, AUserRectangleAcrossBothMonitorsHasBothParts) {
    auto left = Solid(QRect(1000, 450, 280, 200), QColor(0xee, 0xcc, 0x22), QStringLiteral("e2e left"));
    auto right = Solid(QRect(1280, 450, 300, 200), QColor(0xcc, 0x22, 0x66), QStringLiteral("e2e right"));
    Pause(500);
    StartReady([](AppSettings& s) {
        Settings24(s, vemaris::kAreaUserRect);
        s.capture.userRect = {1200, 500, 1400, 600};
    });
    const QImage both(CaptureOnce());
    ASSERT_EQ(both.size(), QSize(200, 100));
    EXPECT_EQ(QColor(both.pixel(40, 50)), QColor(0xee, 0xcc, 0x22)) << "the second monitor's part";
    EXPECT_EQ(QColor(both.pixel(160, 50)), QColor(0xcc, 0x22, 0x66)) << "the primary's part";
}

// The running program follows the monitors: the second made primary, "desktop" is then that one.
TEST_F(Monitors, AMonitorMadePrimaryWhileRunningIsTheNewDesktop) {
    auto xrandr = [](const QStringList& args) { RunTool(QStringLiteral("xrandr"), args); };
    // Put back as the desktop had them, whatever happens below: later tests count on them.
    struct Restore {
        std::function<void(const QStringList&)> run;
        ~Restore() {
            // The output may sit in one monitor only: both go before P takes it again.
            run({QStringLiteral("--delmonitor"), QStringLiteral("S")});
            run({QStringLiteral("--delmonitor"), QStringLiteral("P")});
            run({QStringLiteral("--setmonitor"), QStringLiteral("*P"), QStringLiteral("1920/508x1200/318+1280+0"),
                 QStringLiteral("screen")});
            run({QStringLiteral("--setmonitor"), QStringLiteral("S"), QStringLiteral("1280/338x1024/270+0+176"),
                 QStringLiteral("none")});
        }
    } restore{xrandr};
    auto onSecond = Solid(QRect(200, 400, 400, 300), QColor(0x33, 0x66, 0xcc), QStringLiteral("e2e second"));
    Pause(500);
    StartReady([](AppSettings& s) { Settings24(s, vemaris::kAreaDesktop); });
    ASSERT_EQ(QImage(CaptureOnce()).size(), kPrimary.size());

    xrandr({QStringLiteral("--delmonitor"), QStringLiteral("S")});
    xrandr({QStringLiteral("--setmonitor"), QStringLiteral("*S"), QStringLiteral("1280/338x1024/270+0+176"),
            QStringLiteral("none")});
    ASSERT_TRUE(RunTool(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}).contains(QStringLiteral("*S")));
    Pause(500);
    const QImage now(CaptureOnce());
    ASSERT_EQ(now.size(), kSecond.size());
    // The window manager may have moved the window when the monitors changed: compared with
    // what the root shows there now.
    const QImage truth = Root(kSecond);
    int differing = 0, blue = 0;
    for (int y = 0; y < truth.height(); y += 7)
        for (int x = 0; x < truth.width(); x += 7) {
            differing += now.pixel(x, y) != truth.pixel(x, y);
            blue += QColor(now.pixel(x, y)) == QColor(0x33, 0x66, 0xcc);
        }
    EXPECT_LE(differing, 40) << "the picture is not the second monitor's";
    EXPECT_GT(blue, 1000) << "the window on the second monitor is not in the picture";
    EXPECT_TRUE(running.back()->state() == QProcess::Running) << "the program ended when the monitors changed";
}

// The region window at each scale: opened exactly on the rectangle, and OK after a move stores
// what it then covers.
TEST_F(Monitors, RegionWindowLiesOnItsRectangleAtEveryScale) {
    const struct {
        const char* variable;  // Qt's scale: for every screen, for each by the monitor's name, or the X resource
        const char* scale;
        double primaryScale;  // what the sheet, on the primary monitor, is drawn at
        QRect rect;  // left, top, width, height in screen pixels
        QPoint move = {60, 40};
    } cases[] = {
        {"QT_SCALE_FACTOR", "1", 1, QRect(1400, 100, 400, 300)},
        {"QT_SCALE_FACTOR", "2", 2, QRect(100, 50, 400, 300)},  // the rectangle the image page shows by default
        {"QT_SCALE_FACTOR", "2", 2, QRect(1500, 200, 400, 300)},
        {"QT_SCALE_FACTOR", "2", 2, QRect(100, 300, 500, 400)},
        {"QT_SCALE_FACTOR", "1.5", 1.5, QRect(1400, 120, 402, 300)},
        {"QT_SCALE_FACTOR", "1.5", 1.5, QRect(60, 300, 600, 300)},
        // Monitors of different density; the second case drags the window from one to the other.
        {"QT_SCREEN_SCALE_FACTORS", "P=1;S=2", 1, QRect(100, 300, 501, 401)},
        {"QT_SCREEN_SCALE_FACTORS", "P=2;S=1", 2, QRect(700, 400, 401, 301), {700, -250}},
        {"Xft.dpi", "192", 2, QRect(1500, 200, 401, 301)},  // scale 2 as a high-density desktop sets it
    };
    int sheetWidthAtOne = 0;  // the sheet's width at scale 1 (the first case), to see each scale at work
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.scale + " rect " + std::to_string(c.rect.x()) + "," +
                     std::to_string(c.rect.y()));
        // The desktop's own way is the resource Xft.dpi, read by the program as it starts.
        const bool resource = std::string(c.variable) == "Xft.dpi";
        const QString resources = RunTool(QStringLiteral("xrdb"), {QStringLiteral("-query")});
        if (resource)
            ASSERT_TRUE(LoadResources(resources + QStringLiteral("%1: %2\n").arg(QLatin1String(c.variable), QLatin1String(c.scale))));
        else
            qputenv(c.variable, c.scale);
        QProcess* vm = StartReady([&](AppSettings& s) {
            s.capture.area = vemaris::kAreaUserRect;
            s.capture.userRect = {c.rect.left(), c.rect.top(), c.rect.left() + c.rect.width(),
                                  c.rect.top() + c.rect.height()};
        });
        if (resource)
            ASSERT_TRUE(LoadResources(resources));
        else
            qunsetenv(c.variable);
        const QString sheet = OpenSheet();
        const int sheetWidth = OuterFrame(sheet).marginsRemoved(FrameExtents(sheet)).width();
        if (!sheetWidthAtOne) sheetWidthAtOne = sheetWidth;
        EXPECT_NEAR(double(sheetWidth) / sheetWidthAtOne, c.primaryScale, 0.05) << "the scale did not take";
        auto visible = [vm] {
            const QString out = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                    QStringLiteral("--pid"), QString::number(vm->processId())});
            return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        const QStringList before = visible();
        Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
              QStringLiteral("Tab"), QStringLiteral("space")});
        QString region;
        ASSERT_TRUE(WaitFor([&] {
            for (const QString& w : visible())
                if (!before.contains(w)) region = w;
            return !region.isEmpty();
        })) << "the region window did not open";
        // It settles on its rectangle within 0.7 s of opening (the program corrects Qt's requests
        // meanwhile); a move before then could be taken back.
        Pause(1500);
        const QRect at = OuterFrame(region);
        EXPECT_EQ(at, c.rect) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();

        // The grip, dragged in two steps while held: the second step, by an odd number of pixels,
        // changes the size by exactly that much.
        const QRect client = OuterFrame(region).marginsRemoved(FrameExtents(region));
        QPoint pointer = client.bottomRight() - QPoint(5, 5);
        auto point = [&](QPoint by) {
            pointer += by;
            Xdo({QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())});
            Pause(300);
        };
        point({});
        Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
        point({51, 33});
        const QRect first = OuterFrame(region);
        point({7, 5});
        const QRect second = OuterFrame(region);
        Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        EXPECT_EQ(first.topLeft(), c.rect.topLeft()) << "the grip moved the window";
        EXPECT_EQ(second.topLeft(), c.rect.topLeft()) << "the grip moved the window";
        EXPECT_GT(first.width(), c.rect.width() + 40);
        EXPECT_EQ(second.size() - first.size(), QSize(7, 5));

        // Moved (by default 60 pixels right and 40 down), then OK, then the sheet's OK.
        Xdo({QStringLiteral("windowmove"), QStringLiteral("--relative"), region, QString::number(c.move.x()),
             QString::number(c.move.y())});
        Pause(500);
        const QRect moved = OuterFrame(region);
        EXPECT_GT(moved.x(), c.rect.x() + c.move.x() - 10) << "the window did not move";
        Keys({QStringLiteral("Return")});
        ASSERT_TRUE(WaitFor([&] { return VisibleWindows(kSheetTitle).size() == 1 && ActiveWindow() == VisibleWindows(kSheetTitle).value(0); }));
        Keys({QStringLiteral("Return")});
        ASSERT_TRUE(WaitFor([&] { return VisibleWindows(kSheetTitle).isEmpty(); }));
        ASSERT_TRUE(Stop(vm));
        const AppSettings saved = ReadSettings();
        // What it covers, to the pixel.
        EXPECT_EQ(saved.capture.userRect.left, moved.x());
        EXPECT_EQ(saved.capture.userRect.top, moved.y());
        EXPECT_EQ(saved.capture.userRect.right - saved.capture.userRect.left, moved.width());
        EXPECT_EQ(saved.capture.userRect.bottom - saved.capture.userRect.top, moved.height());
        std::printf("%s=%s: asked %d,%d %dx%d, frame %d,%d %dx%d, stored after the move %d,%d %dx%d\n", c.variable, c.scale,
                    c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height(), at.x(), at.y(), at.width(), at.height(),
                    saved.capture.userRect.left, saved.capture.userRect.top,
                    saved.capture.userRect.right - saved.capture.userRect.left,
                    saved.capture.userRect.bottom - saved.capture.userRect.top);
    }
}

TEST_F(Monitors, TitleAndSheetOpenOnThePrimaryMonitor) {
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(std::string("scale ") + scale);
        qputenv("QT_SCALE_FACTOR", scale);
        // The pointer on the second monitor, where a window without a place would go.
        Xdo({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("600")});
        WriteSettings([](AppSettings& s) { s.option.showTitle = 1; });
        QProcess* vm = Start();
        qunsetenv("QT_SCALE_FACTOR");
        QStringList titles;
        ASSERT_TRUE(WaitFor([&] { return !(titles = VisibleWindows(kSheetTitle)).isEmpty(); })) << "no title";
        const QRect title = OuterFrame(titles.front());
        EXPECT_TRUE(kPrimary.contains(title)) << title.x() << "," << title.y();
        EXPECT_NEAR(title.center().x(), kPrimary.center().x(), 2);
        ASSERT_TRUE(WaitFor([&] { return VisibleWindows(kSheetTitle).isEmpty(); }, 6000)) << "the title stayed";
        icon = WaitForIcon();
        ASSERT_TRUE(icon.valid());
        const QString sheet = OpenSheet();
        const QRect placed = OuterFrame(sheet);
        EXPECT_TRUE(kPrimary.contains(placed)) << placed.x() << "," << placed.y();
        Keys({QStringLiteral("Escape")});
        ASSERT_TRUE(WaitFor([&] { return VisibleWindows(kSheetTitle).isEmpty(); }));
        ASSERT_TRUE(Stop(vm));
    }
}

}  // namespace
