// Real captures of the test desktop through the real platform: windows of known solid colours
// at known places, and the files, the clipboard and the cursor that come out.
#include <gtest/gtest.h>
#include "../desktop_test_support.h"
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "capture/after_capture.h"
#include "capture/capture_job.h"
#include "imaging/dib_writer.h"
#include "imaging/jpeg_file.h"
#include "platform/qt/qt_desktop.h"
#include "platform/x11/connection.h"
#include "platform/x11/x11_windows.h"
#include "settings/settings.h"

namespace fs = std::filesystem;
using vemaris::AppSettings;
using vemaris::CaptureJob;
using vemaris::CSoundPlayer;
using vemaris::platform::Rect;
using vemaris::platform::WindowId;
using vemaris::platform::x11::Connection;

namespace {
using vemaris::test::App;
using vemaris::test::spin;

// Host stands in for the application side of a capture. The settings live in `live`, and the other
// calls either do nothing or record the tray icon. Tests read `icon` to see what the job did to
// it.
class Host : public vemaris::CaptureHost {
public:
    // `live` is built from the temporary folder.
    explicit Host(const std::string& folder) : live(folder) {}
    AppSettings live;
    int icon = 128;
    AppSettings& settings() override { return live; }
    WindowId mainWindow() const override { return vemaris::platform::kNoWindow; }
    // Hands back the current icon and leaves 138 in its place. A job that shows its capture icon
    // and later restores it through setTrayIcon therefore ends with `icon` back at its first
    // value.
    int showCaptureIcon() override { return std::exchange(icon, 138); }
    void setTrayIcon(int i) override { icon = i; }
    void printCapture(const std::string&) override {}
    void saveSettings() override {}
    void tell(const std::string&) override {}
};

// A solid window; managed (framed, activatable) unless override-redirect.
struct SolidWindow {
    // The connection must outlive the window, because the destructor destroys the window through
    // it.
    Connection& c;
    xcb_window_t id;
    SolidWindow(Connection& conn, Rect r, std::uint32_t rgb, bool overrideRedirect, const char* name) : c(conn) {
        id = xcb_generate_id(c.get());
        // The order follows the value-mask bits: XCB_CW_BACK_PIXEL comes before
        // XCB_CW_OVERRIDE_REDIRECT. The background pixel is the raw `rgb`, so the window shows
        // that value only on a 24-bit TrueColor root visual.
        const std::uint32_t values[] = {rgb, overrideRedirect ? 1u : 0u};
        // Rect is {left, top, right, bottom} with right and bottom exclusive. For example, {100,
        // 150, 700, 550} makes a 600x400 window whose last pixel is 699,549.
        xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, id, c.root(), static_cast<std::int16_t>(r.left),
                          static_cast<std::int16_t>(r.top), static_cast<std::uint16_t>(r.width()),
                          static_cast<std::uint16_t>(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          c.screen()->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        // The same bytes are set as both WM_NAME and _NET_WM_NAME, so non-ASCII titles reach UTF-8
        // readers intact.
        const auto len = static_cast<std::uint32_t>(std::strlen(name));
        xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, len, name);
        xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, id, c.atom("_NET_WM_NAME"), c.atom("UTF8_STRING"), 8,
                            len, name);
        if (!overrideRedirect) {
            // Ask the window manager to keep the requested position.
            std::uint32_t hints[18] = {};
            hints[0] = 1 | 4;  // USPosition | PPosition
            // These are the x and y fields of the 18-word WM_SIZE_HINTS layout; the rest stay
            // zero.
            hints[1] = static_cast<std::uint32_t>(r.left);
            hints[2] = static_cast<std::uint32_t>(r.top);
            xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        }
        // Mapping is asynchronous, so callers wait with Rig::shows or spin before relying on the
        // window.
        xcb_map_window(c.get(), id);
        xcb_flush(c.get());
    }
    ~SolidWindow() {
        // Flushing here makes the window vanish before the next test draws its own.
        xcb_destroy_window(c.get(), id);
        xcb_flush(c.get());
    }
};

// Rig holds one real desktop, a temporary output folder and a capture job wired to Host.
// Declaration order matters: `host` is built from `folder`, and `job` keeps references to `host`
// and `*player`. Members are destroyed in reverse order, so `job` goes before `player` and `host`.
struct Rig {
    Connection conn;
    vemaris::platform::Desktop desktop;
    std::string folder;
    Host host;
    std::unique_ptr<CSoundPlayer> player;
    std::unique_ptr<CaptureJob> job;

    // mkdtemp replaces the XXXXXX in place and creates the directory. On failure the folder is the
    // empty string.
    static std::string makeFolder() {
        std::string pattern = ::testing::TempDir() + "vemaris-capture-e2e-XXXXXX";
        return ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    // The comma operator evaluates App() before makeDesktop. The temporary App lasts until the end
    // of this member initializer.
    Rig() : desktop((App(), vemaris::platform::qt::makeDesktop({}))), folder(makeFolder()), host(folder) {
        // `player` and `job` are made in the body because they need `desktop.sound` and `host` to
        // exist first.
        player = std::make_unique<CSoundPlayer>(*desktop.sound);
        job = std::make_unique<CaptureJob>(
            vemaris::CaptureServices::Of(desktop),
            host, *player);
        AppSettings& s = host.live;
        // The spaces in these folder names exercise paths with blanks. Both folders sit inside
        // `folder`, so the destructor removes them.
        s.save.bmpFolder = folder + "/bmp out";
        s.save.jpegFolder = folder + "/jpeg out";
        // The default colour depth is 24 bits, so pixels in the files can be compared exactly
        // unless a test changes it.
        s.capture.colorBits = 24;
        s.captureKey.keyMode = 0;
    }
    ~Rig() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Moves the real pointer and polls until a pointer query on the root reports exactly x,y. A
    // cursor-drawing capture then sees the pointer where the test put it.
    void warp(int x, int y) {
        xcb_warp_pointer(conn.get(), XCB_NONE, conn.root(), 0, 0, 0, 0, static_cast<std::int16_t>(x),
                         static_cast<std::int16_t>(y));
        xcb_flush(conn.get());
        spin([&] {
            auto p = vemaris::platform::x11::reply(
                xcb_query_pointer_reply(conn.get(), xcb_query_pointer(conn.get(), conn.root()), nullptr));
            return p && p->root_x == x && p->root_y == y;
        });
    }
    // Waits until the screen shows `rgb` at a point (windows appear asynchronously).
    bool shows(int x, int y, std::uint32_t rgb) {
        // Grabs the 1x1 rectangle {x, y, x+1, y+1} and compares its one pixel with `rgb`.
        return spin([&] { return desktop.screen->grab({x, y, x + 1, y + 1}).pixel(0, 0) == rgb; });
    }
    QImage capture(bool automatic) {
        // The second argument is always false here. The picture is read back from lastBmpFile, so
        // a run that wrote no BMP gives a null QImage.
        job->Run(automatic, false);
        return QImage(QString::fromStdString(host.live.lastBmpFile));
    }
};

// Where an e2e run leaves its pictures for a look: $VEMARIS_E2E_OUT, else the temp dir.
std::string lookFolder() {
    // An unset or empty variable both fall back to the temp dir.
    const char* out = std::getenv("VEMARIS_E2E_OUT");
    return out && *out ? std::string(out) : ::testing::TempDir();
}

// Drops the alpha byte so comparisons use 0xRRGGBB only.
std::uint32_t rgbAt(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xffffff; }

// Counts pixels in `r` whose RGB differs from `rgb`. QRect right() and bottom() are inclusive, so
// QRect(396, 296, 24, 24) covers x 396..419 and y 296..319.
int countNot(const QImage& img, QRect r, std::uint32_t rgb) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += rgbAt(img, x, y) != rgb;
    return n;
}

} // namespace

// The whole 1920x1080 desktop goes to all three outputs at once, with a stamp and the cursor. Two
// override-redirect windows give known colours at known places.
TEST(CaptureE2E, DesktopToBmpJpegAndClipboardWithStampAndCursor) {
    NEED_DESKTOP();
    Rig rig;
    ASSERT_TRUE(rig.conn.ok());
    SolidWindow blue(rig.conn, {100, 150, 700, 550}, 0x3366cc, true, "e2e blue");
    SolidWindow yellow(rig.conn, {1500, 800, 1920, 1080}, 0xeecc22, true, "e2e yellow");
    // The point 400,300 lies inside the blue window. 1919,1079, the last screen pixel, lies inside
    // the yellow one.
    ASSERT_TRUE(rig.shows(400, 300, 0x3366cc));
    ASSERT_TRUE(rig.shows(1919, 1079, 0xeecc22));
    rig.warp(400, 300);

    AppSettings& s = rig.host.live;
    s.capture.area = 0;
    // Chained assignment turns on the BMP, the JPEG and the clipboard together.
    s.capture.outputBmp = s.capture.outputJpeg = s.capture.outputClipboard = 1;
    s.capture.includeCursor = 1;
    s.capture.jpegQuality = 90;
    s.stamp.enabled = 1;
    s.stamp.text = "ヴェマリス e2e $u";
    s.stamp.hAlign = 2;
    s.stamp.vAlign = 2;
    s.stamp.textColor = 0x000000ff;  // red
    s.stamp.backColor = 0x00ffffff;
    s.stamp.fillBackground = 1;
    s.stamp.font.lfHeight = -24;

    // `false` is passed as `automatic` to CaptureJob::Run.
    const QImage bmp = rig.capture(false);
    ASSERT_EQ(bmp.size(), QSize(1920, 1080)) << s.lastBmpFile;
    // A first capture into an empty folder is numbered 00001, and the counter then stands at 2.
    EXPECT_EQ(fs::path(s.lastBmpFile).filename(), "VM-00001.bmp");
    EXPECT_EQ(fs::path(s.lastJpegFile).filename(), "VM-00001.jpg");
    EXPECT_EQ(s.save.nextNumber, 2);
    // The blue window spans 100..699 by 150..549. Its last pixel is blue and 700,550, just past
    // it, is not.
    EXPECT_EQ(rgbAt(bmp, 110, 160), 0x3366ccu);
    EXPECT_EQ(rgbAt(bmp, 699, 549), 0x3366ccu);
    EXPECT_NE(rgbAt(bmp, 700, 550), 0x3366ccu);
    // The pointer, drawn where it was (around 400,300), and nowhere else in the blue window.
    EXPECT_GT(countNot(bmp, QRect(396, 296, 24, 24), 0x3366cc), 20);
    // This 200x100 block is far from the pointer at 400,300 and must be pure blue.
    EXPECT_EQ(countNot(bmp, QRect(110, 160, 200, 100), 0x3366cc), 0);
    // The stamp at the bottom right: a white box with red text, inside the yellow window.
    EXPECT_EQ(rgbAt(bmp, 1919, 1079) == 0xeecc22u, false);
    // The strip covers 219 x 29 = 6351 pixels. More than 1000 of them must differ from yellow for
    // the stamp to count as drawn.
    EXPECT_GT(countNot(bmp, QRect(1700, 1050, 219, 29), 0xeecc22), 1000);
    EXPECT_EQ(countNot(bmp, QRect(1500, 800, 100, 100), 0xeecc22), 0);

    // JPEG is lossy, so each channel is allowed 6 levels of difference instead of an exact match.
    const QImage jpeg(QString::fromStdString(s.lastJpegFile));
    ASSERT_EQ(jpeg.size(), QSize(1920, 1080));
    const QColor c = jpeg.pixelColor(200, 200);
    EXPECT_NEAR(c.red(), 0x33, 6);
    EXPECT_NEAR(c.green(), 0x66, 6);
    EXPECT_NEAR(c.blue(), 0xcc, 6);

    // Both images are converted to RGB32 before comparing, so a format difference alone cannot
    // fail the check.
    const QImage clip = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(clip.size(), bmp.size());
    EXPECT_EQ(clip, bmp.convertToFormat(QImage::Format_RGB32));

    // Saved for a look only; nothing checks this file.
    const std::string png = lookFolder() + "/capture-desktop.png";
    bmp.save(QString::fromStdString(png));
    std::cout << "capture saved for a look: " << png << "\n";
}

// A damaged user rectangle against the real screen: no picture, no file, and the next capture
// works as ever.
TEST(CaptureE2E, ARectangleTheScreenCannotHoldGivesNoPicture) {
    // Area 2 captures the user rectangle held in the settings.
    NEED_DESKTOP();
    Rig rig;
    AppSettings& s = rig.host.live;
    s.capture.area = 2;
    s.capture.outputClipboard = 1;
    // One rectangle is larger than any screen; the other lies wholly at negative coordinates.
    // SCOPED_TRACE tells them apart by their right edge, 32767 against -1000.
    for (const vemaris::Rect& r : {vemaris::Rect{0, 0, 32767, 32767}, vemaris::Rect{-3000, -3000, -1000, -1000}}) {
        SCOPED_TRACE(r.right);
        s.capture.userRect = r;
        rig.job->Run(false, false);
        // lastBmpFile must not name an existing file after a refused run.
        EXPECT_FALSE(fs::exists(s.lastBmpFile)) << s.lastBmpFile;
        // The tray icon must end at its starting value.
        EXPECT_EQ(rig.host.icon, 128);
    }
    // A sane rectangle afterwards shows the job still works: 0..120 by 0..40 gives 120x40.
    s.capture.userRect = {0, 0, 120, 40};
    EXPECT_EQ(rig.capture(false).size(), QSize(120, 40));
}

TEST(CaptureE2E, CursorOutsideTheUserRectangleIsNotDrawn) {
    NEED_DESKTOP();
    Rig rig;
    // The green window covers 0..399 both ways, so the whole user rectangle and both pointer spots
    // lie on green.
    SolidWindow green(rig.conn, {0, 0, 400, 400}, 0x22aa44, true, "e2e green");
    ASSERT_TRUE(rig.shows(200, 200, 0x22aa44));
    AppSettings& s = rig.host.live;
    s.capture.area = 2;
    // This rectangle gives a 200x200 picture. Screen point 150,150 maps to 100,100 in the picture.
    s.capture.userRect = {50, 50, 250, 250};
    s.capture.includeCursor = 1;
    rig.warp(300, 300);  // outside: the picture is plain
    QImage img = rig.capture(true);
    ASSERT_EQ(img.size(), QSize(200, 200));
    // With the pointer at 300,300, outside the rectangle, every pixel must stay green.
    EXPECT_EQ(countNot(img, img.rect(), 0x22aa44), 0);
    rig.warp(150, 150);  // inside: drawn at 100,100 of the picture
    img = rig.capture(true);
    EXPECT_GT(countNot(img, QRect(96, 96, 24, 24), 0x22aa44), 20);
    // The top-left 90x90 block is away from the pointer at 100,100 and must be untouched.
    EXPECT_EQ(countNot(img, QRect(0, 0, 90, 90), 0x22aa44), 0);
    // Two automatic captures have run, so the last file is the second one.
    EXPECT_EQ(fs::path(s.lastBmpFile).filename(), "VM-00002.bmp");
}

// Area 1 captures the foreground window. Each case uses a managed, framed window, and the expected
// picture is the window's outer rect clipped to the 1920x1080 screen.
TEST(CaptureE2E, ActiveWindowFromTheTrayIsTheUsersWindowClippedToTheScreen) {
    NEED_DESKTOP();
    Rig rig;
    vemaris::platform::Windows& windows = *rig.desktop.windows;
    AppSettings& s = rig.host.live;
    s.capture.area = 1;

    struct Case {
        const char* name;
        Rect client;
        std::uint32_t rgb;
    };
    // The three cases cover a window wholly on screen, one past the right and bottom edges, and
    // one past the left and top edges.
    for (const Case& c : {Case{"inside", {400, 300, 700, 500}, 0xcc3333},
                          Case{"past the right and bottom", {1750, 950, 2050, 1250}, 0x8833cc},
                          Case{"past the left and top", {-100, -80, 200, 150}, 0x33aa99}}) {
        SCOPED_TRACE(c.name);
        SolidWindow w(rig.conn, c.client, c.rgb, false, "e2e 作業ウィンドウ");
        // Waits until the window manager has set _NET_FRAME_EXTENTS on the window. This shows it
        // has been framed, so outerRect includes the frame.
        ASSERT_TRUE(spin([&] { return !rig.conn.cardinals(w.id, rig.conn.atom("_NET_FRAME_EXTENTS"),
                                                          XCB_ATOM_CARDINAL).empty(); }));
        windows.activate(w.id);
        ASSERT_TRUE(spin([&] { return windows.foreground() == w.id; }));
        Rect outer;
        ASSERT_TRUE(windows.outerRect(w.id, outer));
        const QImage img = rig.capture(false);
        // Clipping to 0..1920 and 0..1080 mirrors what the capture must keep of a window that
        // hangs off the screen.
        const Rect clipped{std::max(outer.left, 0), std::max(outer.top, 0), std::min(outer.right, 1920),
                           std::min(outer.bottom, 1080)};
        EXPECT_EQ(img.size(), QSize(clipped.width(), clipped.height()))
            << outer.left << "," << outer.top << "," << outer.right << "," << outer.bottom;
        // The client area sits inside the frame.
        const int cx = std::clamp((c.client.left + c.client.right) / 2, 10, 1910);
        const int cy = std::clamp((c.client.top + c.client.bottom) / 2, 10, 1070);
        EXPECT_EQ(rgbAt(img, cx - clipped.left, cy - clipped.top), c.rgb);
        if (std::string(c.name) == "inside") {
            const std::string png = lookFolder() + "/capture-window.png";
            img.save(QString::fromStdString(png));
            std::cout << "window capture saved for a look: " << png << "\n";
        }
    }
}

// Each supported depth is captured to BMP, JPEG and the clipboard. The clipboard image must match
// the BMP pixel for pixel.
TEST(CaptureE2E, EachDepthGivesTheSameReducedColoursInFileAndClipboard) {
    NEED_DESKTOP();
    Rig rig;
    // A strip of colours that no small table holds exactly.
    SolidWindow a(rig.conn, {0, 0, 40, 40}, 0x3366cc, true, "a");
    // The three 40x40 windows sit side by side along 0..119. Point 60,20 falls in the middle one,
    // `b`.
    SolidWindow b(rig.conn, {40, 0, 80, 40}, 0xd27b19, true, "b");
    SolidWindow c(rig.conn, {80, 0, 120, 40}, 0x0a0b0c, true, "c");
    ASSERT_TRUE(rig.shows(100, 20, 0x0a0b0c));
    AppSettings& s = rig.host.live;
    s.capture.area = 2;
    s.capture.userRect = {0, 0, 120, 40};
    s.capture.outputClipboard = 1;
    s.capture.outputJpeg = 1;
    // Six captures in this loop, starting at number 1, leave the counter at 7.
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        s.capture.colorBits = bits;
        const QImage file = rig.capture(true).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(file.size(), QSize(120, 40));
        const QImage clip = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(clip.size(), file.size());
        // 5-bit channels may be widened to 8 bits differently by the BMP reader; the 5-bit values match.
        const std::uint32_t mask = bits == 16 ? 0xf8f8f8 : 0xffffff;
        int differ = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x) differ += (rgbAt(clip, x, y) & mask) != (rgbAt(file, x, y) & mask);
        EXPECT_EQ(differ, 0) << std::hex << rgbAt(clip, 60, 20) << " " << rgbAt(file, 60, 20);
        EXPECT_TRUE(QImage(QString::fromStdString(s.lastJpegFile)).size() == QSize(120, 40));
        // Only 24 and 32 bits keep 0xd27b19 exactly. Every smaller depth must change it.
        if (bits == 24 || bits == 32) {
            EXPECT_EQ(rgbAt(file, 60, 20), 0xd27b19u);
        } else {
            EXPECT_NE(rgbAt(file, 60, 20), 0xd27b19u) << "reduced";
        }
    }
    EXPECT_EQ(s.save.nextNumber, 7);
}

// Measurements, run by hand or by scripts/measure (--gtest_also_run_disabled_tests): they print
// figures and check nothing about speed; the soak checks that nothing leaks.
namespace {
// For an even count this takes the upper of the two middle values; an empty vector gives 0.
double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
long residentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, rss = 0;
    in >> pages >> rss;
    // The second statm field is resident pages, converted here to kB through the page size.
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}
int openFiles() {
    int n = 0;
    for (auto& e : fs::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}
// System-wide SysV segments, and those mapped into this process.
int shmSegments() {
    // /proc/sysvipc/shm starts with a header line; starting at -1 leaves that line out of the
    // count.
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    int n = -1;
    while (std::getline(in, line)) ++n;
    return n;
}
int ownShmSegments() {
    std::ifstream in("/proc/self/maps");
    int n = 0;
    // SysV shared-memory attachments appear in maps with a path containing "/SYSV", so this counts
    // segments attached to this process.
    for (std::string line; std::getline(in, line);) n += line.find("/SYSV") != std::string::npos;
    return n;
}
long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}
std::string resources() {
    return std::to_string(residentKb()) + " kB resident, " + std::to_string(openFiles()) + " fds, " +
           std::to_string(ownShmSegments()) + " shm attached (" + std::to_string(shmSegments()) + " on the system)";
}
} // namespace

// Times 30 full-desktop job runs against a hand-built floor made of one grab, one 24-bit BMP and
// one JPEG of quality 50. The result is printed, not asserted.
TEST(CaptureE2E, DISABLED_LatencyAgainstTheInProcessFloor) {
    NEED_DESKTOP();
    Rig rig;
    AppSettings& s = rig.host.live;
    s.capture.area = 0;
    s.capture.colorBits = 24;
    s.capture.outputBmp = s.capture.outputJpeg = 1;
    s.capture.jpegQuality = 50;
    s.save.fileMode = 0;
    using Clock = std::chrono::steady_clock;
    // Converts a clock duration to fractional milliseconds.
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> job, floor;
    long jobFaults = 0, floorFaults = 0;
    const std::string bmp = rig.folder + "/floor.bmp", jpg = rig.folder + "/floor.jpg";
    for (int i = 0; i < 30; ++i) {
        // Faults are counted around each part separately, so job and floor totals do not mix.
        long f0 = minorFaults();
        auto t0 = Clock::now();
        rig.job->Run(true, false);
        job.push_back(ms(Clock::now() - t0));
        jobFaults += minorFaults() - f0;
        f0 = minorFaults();
        t0 = Clock::now();
        vemaris::Picture p = rig.desktop.screen->grab(rig.desktop.screen->primaryRect());
        vemaris::WriteDibFile(bmp, p, 24);
        // The floor builds packed 3-byte pixels for JpegFile::Write. The first three bytes of each
        // 4-byte picture pixel are stored in reverse order.
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(p.width()) * p.height() * 3);
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const std::uint8_t* px = p.row(y) + x * 4;
                std::uint8_t* o = rgb.data() + (static_cast<std::size_t>(y) * p.width() + x) * 3;
                o[0] = px[2], o[1] = px[1], o[2] = px[0];
            }
        vemaris::JpegFile().Write(jpg, rgb, p.width(), p.height(), 50);
        floor.push_back(ms(Clock::now() - t0));
        floorFaults += minorFaults() - f0;
    }
    std::cout << "1920x1080, 24-bit BMP + JPEG 50: job median " << medianMs(job) << " ms, floor median "
              << medianMs(floor) << " ms, ratio " << medianMs(job) / medianMs(floor) << "; page faults per run: job "
              << jobFaults / 30 << ", floor " << floorFaults / 30 << "\n";

    // The job's road piece by piece, with the same functions: where the time above the floor goes.
    const std::string temp = rig.folder + "/temp.bmp", out = rig.folder + "/out.bmp";
    // The second loop times each step of the job's route alone: grab, BMP to a temp file, copy to
    // the output, and JPEG from the picture.
    std::vector<double> grab, writeBmp, copyBmp, writeJpeg;
    for (int i = 0; i < 30; ++i) {
        auto t0 = Clock::now();
        vemaris::Picture p = rig.desktop.screen->grab(rig.desktop.screen->primaryRect());
        auto t1 = Clock::now();
        vemaris::WriteDibFile(temp, p, 24);
        auto t2 = Clock::now();
        std::error_code ec;
        fs::copy_file(temp, out, fs::copy_options::overwrite_existing, ec);
        auto t3 = Clock::now();
        vemaris::JpegFile().WritePicture(jpg, p, 50);
        auto t4 = Clock::now();
        grab.push_back(ms(t1 - t0)), writeBmp.push_back(ms(t2 - t1)), copyBmp.push_back(ms(t3 - t2));
        writeJpeg.push_back(ms(t4 - t3));
    }
    std::cout << "medians (ms): grab " << medianMs(grab) << ", write BMP " << medianMs(writeBmp)
              << ", copy BMP to output " << medianMs(copyBmp) << ", JPEG from the picture " << medianMs(writeJpeg)
              << "\n";
}

// Captures the whole desktop to BMP, JPEG and the clipboard over and over (VEMARIS_SOAK_CAPTURES
// times, 2,000 unless told): after a warm-up, resident memory, open files and the shared-memory
// segment the grabs use must stay as they were.
TEST(CaptureE2E, DISABLED_SoakManyCaptures) {
    NEED_DESKTOP();
    const char* told = std::getenv("VEMARIS_SOAK_CAPTURES");
    // atoi gives 0 for text that is not a number, and the assertion below then stops the test.
    const int captures = told ? std::atoi(told) : 2000;
    constexpr int kWarmUp = 100;
    ASSERT_GT(captures, kWarmUp);
    Rig rig;
    AppSettings& s = rig.host.live;
    s.capture.area = vemaris::kAreaDesktop;
    s.capture.colorBits = 24;
    s.capture.outputBmp = s.capture.outputJpeg = s.capture.outputClipboard = 1;
    // A single file name means each capture overwrites the last, so the disk does not fill over
    // thousands of runs.
    s.save.fileMode = vemaris::kFileSingleName;
    std::cout << "before: " << resources() << "\n";
    QElapsedTimer t;
    t.start();
    long warmKb = 0, peakKb = 0;
    int warmFds = 0, maxFds = 0, minFds = 0;
    for (int i = 1; i <= captures; ++i) {
        rig.job->Run(true, false);
        // Handles the events each capture queued before the next one starts.
        QCoreApplication::processEvents();
        // The baseline is taken after the warm-up, once the buffers made on early runs exist.
        if (i == kWarmUp) {
            warmKb = peakKb = residentKb();
            warmFds = maxFds = minFds = openFiles();
            EXPECT_EQ(ownShmSegments(), 1) << "after the warm-up";
        }
        // After the warm-up, memory and descriptor counts are sampled every 100 captures.
        if (i > kWarmUp && i % 100 == 0) {
            peakKb = std::max(peakKb, residentKb());
            maxFds = std::max(maxFds, openFiles());
            minFds = std::min(minFds, openFiles());
        }
        if (i == kWarmUp || i % 1000 == 0) std::cout << "after " << i << ": " << resources() << "\n";
    }
    const long endKb = residentKb();
    std::cout << "after " << captures << ": " << resources() << "; " << t.elapsed() / 1000
              << " s in all; resident growth after the warm-up " << endKb - warmKb << " kB (peak "
              << peakKb - warmKb << " kB)\n";
    // Both the peak and the final resident size must stay within 5 MiB of the warm-up baseline.
    EXPECT_LT(peakKb - warmKb, 5 * 1024) << "resident memory grew";
    EXPECT_LT(endKb - warmKb, 5 * 1024) << "resident memory grew";
    EXPECT_EQ(maxFds, warmFds) << "open files grew";
    EXPECT_EQ(minFds, warmFds);
    EXPECT_EQ(openFiles(), warmFds);
    EXPECT_EQ(ownShmSegments(), 1) << "the grabs must reuse one shared-memory segment";
    EXPECT_FALSE(s.lastBmpFile.empty());
}
