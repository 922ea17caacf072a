// The Qt, libcanberra, D-Bus and CUPS side against the test desktop.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include "../desktop_test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/qt/qt_widgets.h"
#include "platform/qt/services.h"
#include "platform/x11/connection.h"
#include "platform/x11/x11_cursor.h"

namespace fs = std::filesystem;
using namespace vemaris::platform;

namespace {
using vemaris::test::App;
using vemaris::test::spin;

// Runs a program while this process keeps serving its own events; returns its output.
QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    // Spinning keeps this process answering its own events, so a program such as xclip that asks
    // this process for the clipboard isn't left waiting.
    spin([&] { return p.state() == QProcess::NotRunning; });
    // The exit code is read only after the process has stopped.
    if (exitCode) *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}
} // namespace

TEST(QtNotify, ClientMessageOfTheNamedTypeReachesTheFilter) {
    NEED_DESKTOP();
    App();
    QWidget main;
    main.setWindowTitle(QStringLiteral("Vemaris"));
    auto conn = std::make_shared<x11::Connection>();
    qt::QtNotify notify(conn, [&main] { return &main; });
    // The notifier owns an X window that other connections post to.
    ASSERT_NE(notify.ownWindow(), kNoWindow);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    notify.setHandler([&](std::uint32_t w, std::uint32_t l) { got.emplace_back(w, l); });
    x11::Connection other;  // as the keyboard hook would, from its own connection
    // The two numbers must come back to the handler unchanged and in the same order.
    ASSERT_TRUE(x11::postNotification(other, notify.ownWindow(), 0x2c, 0x20000001));
    ASSERT_TRUE(spin([&] { return !got.empty(); }));
    EXPECT_EQ(got.front(), std::make_pair(0x2cu, 0x20000001u));
}

TEST(QtClipboard, ImageIsServedWhileTheProgramLives) {
    NEED_DESKTOP();
    App();
    vemaris::Picture p(3, 2);
    p.setPixel(0, 0, 0xff0000);
    p.setPixel(2, 1, 0x00ff00);
    qt::QtClipboard cb;
    // The two xclip runs ask this process for the clipboard, which it serves while run processes
    // events.
    ASSERT_TRUE(cb.setPicture(p));
    const QByteArray targets = run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    const QImage img = QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}), "PNG");
    ASSERT_EQ(img.size(), QSize(3, 2));
    // Only the colour bits are compared; the alpha byte is masked off.
    EXPECT_EQ(img.pixel(0, 0) & 0xffffff, 0xff0000u);
    EXPECT_EQ(img.pixel(2, 1) & 0xffffff, 0x00ff00u);
}

TEST(QtTray, IconAppearsInTheTrayHostAndClicksReachTheHandler) {
    NEED_DESKTOP();
    App();
    // Called with an icon number; every number gets the same blue square here.
    qt::QtTray tray([](int) {
        QPixmap px(16, 16);
        px.fill(Qt::blue);
        return QIcon(px);
    });
    std::vector<std::uint32_t> got;
    tray.setHandler([&](std::uint32_t m) { got.push_back(m); });
    ASSERT_TRUE(tray.add(128, "ヴェマリス"));
    // A width above zero shows the tray host has embedded the icon.
    ASSERT_TRUE(spin([&] { return tray.icon()->geometry().width() > 0; })) << "not embedded in the tray host";
    // The host places the icon after embedding it: wait until the rectangle settles.
    QRect last;
    // The geometry must read the same twenty times in a row before it counts as settled.
    int same = 0;
    spin([&] {
        const QRect g = tray.icon()->geometry();
        same = g == last ? same + 1 : 0;
        last = g;
        return same >= 20;
    });
    // Changing an existing icon to another icon number and tooltip succeeds.
    EXPECT_TRUE(tray.modify(138, "ヴェマリス - キャプチャー"));
    // Qt reports the icon's place relative to the host's window; ask the server instead.
    QPoint c;
    // Qt's own tray window is found by object name and its origin is translated to root
    // coordinates; the click point is its centre, so an origin of (1800,0) and a size of 24 give
    // (1812,12).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("QSystemTrayIconSys")) {
            x11::Connection xc;
            auto tr = x11::reply(xcb_translate_coordinates_reply(
                xc.get(), xcb_translate_coordinates(xc.get(), static_cast<xcb_window_t>(w->winId()), xc.root(), 0, 0),
                nullptr));
            ASSERT_TRUE(tr);
            c = QPoint(tr->dst_x + w->width() / 2, tr->dst_y + w->height() / 2);
        }
    ASSERT_FALSE(c.isNull());
    const QString x = QString::number(c.x()), y = QString::number(c.y());
    // A right click must arrive as kMouseRightButtonUp.
    run("xdotool", {"mousemove", x, y, "click", "3"});
    ASSERT_TRUE(spin([&] { return !got.empty(); })) << "icon at " << x.toStdString() << "," << y.toStdString();
    EXPECT_EQ(got.back(), kMouseRightButtonUp);
    // Two left clicks 80 ms apart must arrive as one double click.
    run("xdotool", {"mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(spin([&] { return got.back() == kMouseLeftDoubleClick; }));
    EXPECT_TRUE(tray.remove());
    // Once removed, the icon can't be modified.
    EXPECT_FALSE(tray.modify(128, "x"));
}

TEST(QtPrinters, PageOnTheDefaultPdfPrinterBecomesAPdf) {
    NEED_DESKTOP();
    // Names the folder the CUPS PDF printer writes to; the test is skipped without it.
    const char* out = std::getenv("VEMARIS_PDF_DIR");
    NEED_SERVICE(out, "the CUPS PDF printer");
    App();
    qt::QtPrinters printers;
    auto job = printers.defaultPrinter();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->printerName(), "PDF");
    // Landscape must give a printable area wider than it is tall.
    job->setOrientation(Orientation::Landscape);
    const Rect page = job->printableArea();
    EXPECT_GT(page.width(), page.height());
    EXPECT_GE(job->dpiX(), 300);
    vemaris::Picture p(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) p.setPixel(x, y, x < 32 ? 0xff0000 : 0x0000ff);
    // Counted only for the failure message.
    const auto before = std::distance(fs::directory_iterator(out), fs::directory_iterator());
    // The process id in the document name tells this run's file apart from others in the shared
    // folder.
    const std::string doc = "Vemaris-e2e-" + std::to_string(QCoreApplication::applicationPid());
    ASSERT_TRUE(job->begin(doc));
    // The 64 by 32 picture, left half red and right half blue, is drawn from its full extent into
    // a destination rectangle on the page.
    job->drawPicture(p, {0, 0, 64, 32}, {100, 100, 1380, 740}, page);
    ASSERT_TRUE(job->end());
    job.reset();
    // The PDF appears asynchronously, so this waits, with a longer limit of 30000, for a non-empty
    // .pdf whose name starts with the document name.
    bool found = spin([&] {
        for (auto& e : fs::directory_iterator(out))
            if (e.path().filename().string().rfind(doc, 0) == 0 && e.path().extension() == ".pdf" &&
                fs::file_size(e.path()) > 0)
                return true;
        return false;
    }, 30000);
    EXPECT_TRUE(found) << "directory had " << before << " files";
}

TEST(QtPrinters, NoDefaultPrinterIsReported) {
    NEED_DESKTOP();
    // Pointing CUPS at a socket that doesn't exist leaves no default printer.
    setenv("CUPS_SERVER", "/nonexistent/vemaris-cups.sock", 1);  // read once, on first use
    App();
    qt::QtPrinters printers;
    EXPECT_EQ(printers.defaultPrinter(), nullptr);
}

namespace {
// The sound server counts as up when pactl info exits with 0.
bool pulseUp() { return std::system("pactl info >/dev/null 2>&1") == 0; }
QByteArray sinkInputs() { return run("pactl", {"list", "sink-inputs"}); }
std::string makeTone(const std::string& name) {
    const std::string path = QDir::tempPath().toStdString() + "/" + name;
    // Five seconds of a 440 Hz stereo tone, long enough to still be playing when the next play
    // starts.
    std::system(("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 5 sine 440 2>/dev/null").c_str());
    return path;
}
} // namespace

TEST(CanberraSound, PlaysOnTheSinkAndTheNextPlayCutsItOff) {
    NEED_DESKTOP();
    NEED_SERVICE(pulseUp(), "the sound server");
    App();
    const std::string a = makeTone("vemaris-tone-a.wav"), b = makeTone("vemaris-tone-b.wav");
    ASSERT_TRUE(fs::exists(a) && fs::exists(b));
    qt::CanberraSound sound;
    ASSERT_TRUE(sound.play(a));
    // The sink-input list names the playing file, which shows the sound reached the server.
    ASSERT_TRUE(spin([&] { return sinkInputs().contains("vemaris-tone-a.wav"); }));
    ASSERT_TRUE(sound.play(b));
    // Playing b must end a, so only b is left on the sink.
    ASSERT_TRUE(spin([&] {
        const QByteArray s = sinkInputs();
        return s.contains("vemaris-tone-b.wav") && !s.contains("vemaris-tone-a.wav");
    }));
    sound.close();
    EXPECT_TRUE(spin([&] { return !sinkInputs().contains("vemaris-tone"); }));
    EXPECT_FALSE(sound.play("/nonexistent/sound.wav"));
    fs::remove(a);
    fs::remove(b);
}

TEST(CanberraSound, WithoutASoundServerNothingHangs) {
    NEED_DESKTOP();
    // A socket that doesn't exist and an empty ALSA configuration leave no audio backend; play
    // fails, and beep and close must still return.
    setenv("PULSE_SERVER", "unix:/nonexistent/vemaris-pulse", 1);
    setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
    App();
    const std::string a = makeTone("vemaris-tone-c.wav");
    qt::CanberraSound sound;
    EXPECT_FALSE(sound.play(a));
    sound.beep();
    sound.close();
    fs::remove(a);
}

TEST(DBusAutomation, ObjectCreatedByACallerAndReleasedWhenItLeaves) {
    NEED_DESKTOP();
    App();
    qt::DBusAutomation bus;
    int created = 0, released = 0;
    // The two callbacks count the objects created and released.
    ASSERT_TRUE(bus.serve({[&] { ++created; }, [&] { ++released; }}));
    int rc = -1;
    // dbus-send makes one CreateObject call and exits, and its leaving the bus releases its
    // object.
    const QByteArray reply = run("dbus-send", {"--session", "--print-reply", "--dest=Vemaris.Application", "/",
                                               "Vemaris.Application.CreateObject"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(reply.contains("object path \"/Vemaris/Application/1\"")) << reply.toStdString();
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(spin([&] { return released == 1; })) << "the caller left the bus";
    qt::DBusAutomation second;
    // The bus name is held by the first server, so a second one can't take it.
    EXPECT_FALSE(second.serve({})) << "the name is taken";

    // One controller, three objects: each Release lets go of one, leaving the bus of the rest.
    created = released = 0;
    {
        // A separate named connection, so that its leaving the bus can be brought about on demand.
        QDBusConnection controller =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("controller"));
        ASSERT_TRUE(controller.isConnected());
        auto call = [&](const char* method) {
            QDBusPendingCall pending = controller.asyncCall(QDBusMessage::createMethodCall(
                QStringLiteral("Vemaris.Application"), QStringLiteral("/"), QStringLiteral("Vemaris.Application"),
                QLatin1String(method)));
            EXPECT_TRUE(spin([&] { return pending.isFinished(); }));
            EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
        };
        call("CreateObject");
        call("CreateObject");
        call("CreateObject");
        EXPECT_EQ(created, 3);
        // Release lets go of one object at once, while the other two wait for the controller to
        // leave.
        call("Release");
        EXPECT_EQ(released, 1);
    }
    // The last reference gone, the connection closes.
    QDBusConnection::disconnectFromBus(QStringLiteral("controller"));
    EXPECT_TRUE(spin([&] { return released == 3; })) << released;
}
