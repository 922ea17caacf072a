// The program on the test desktop: tray icon and menu, toggles saved at exit, the close request,
// a second start, the title, and the automation service on the session bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <cstdio>

#include "program_fixture.h"

namespace {

using namespace vemaris::test;

class ShellJourneys : public ProgramTest {};

TEST_F(ShellJourneys, TrayMenuTogglesAndExitSavesTheSettings) {
    WriteSettings([](vemaris::AppSettings& s) { s.schedule.enabled = 1; });
    QProcess* vm = Start();
    icon = WaitForIcon();
    ASSERT_TRUE(icon.valid());
    const QImage clock = Grab(icon);

    RightClick(icon);
    Geometry menu;
    ASSERT_TRUE(WaitFor([&] { return (menu = FindWindow(QStringLiteral("トレイ"), {})).valid(); }));
    // At the cursor: it opens upwards at the screen's edge, ending just above the panel.
    EXPECT_LE(menu.x, icon.x + icon.w / 2);
    EXPECT_LE(menu.y + menu.h, icon.y + icon.h / 2);
    EXPECT_GE(menu.y + menu.h, icon.y - 30);
    Xdo({QStringLiteral("key"), QStringLiteral("s")});  // スケジュール(&S): off
    ASSERT_TRUE(WaitFor([&] { return !FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    ASSERT_TRUE(WaitFor([&] { return Grab(icon) != clock; }));  // the plain lens now

    for (const char* key : {"i", "a", "p"}) {  // stamp, alarm, print on
        RightClick(icon);
        ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
        Xdo({QStringLiteral("key"), QLatin1String(key)});
        ASSERT_TRUE(WaitFor([&] { return !FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    }
    RightClick(icon);
    ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    Xdo({QStringLiteral("key"), QStringLiteral("x")});  // アプリケーションの終了(&X)
    ASSERT_TRUE(vm->waitForFinished(10000));
    EXPECT_EQ(vm->exitCode(), 0);
    const vemaris::AppSettings s = ReadSettings();
    EXPECT_EQ(s.schedule.enabled, 0);
    EXPECT_EQ(s.stamp.enabled, 1);
    EXPECT_EQ(s.alarm.enabled, 1);
    EXPECT_EQ(s.print.enabled, 1);
    EXPECT_EQ(CountWindows(QStringLiteral("Vemaris"), QStringLiteral("24x24")), 0);
}

TEST_F(ShellJourneys, CloseRequestEndsTheProgramAndSavesTheSettings) {
    WriteSettings([](vemaris::AppSettings&) {});
    QProcess* vm = Start();
    icon = WaitForIcon();
    ASSERT_TRUE(icon.valid());
    RightClick(icon);
    ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    Xdo({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(WaitFor([&] { return !FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    Pause(200);
    SendCloseToVemaris();
    ASSERT_TRUE(vm->waitForFinished(10000));
    EXPECT_EQ(ReadSettings().alarm.enabled, 1);
}

TEST_F(ShellJourneys, SecondStartBringsTheFirstForwardAndLeavesOneIcon) {
    WriteSettings([](vemaris::AppSettings&) {});
    QProcess* first = Start();
    icon = WaitForIcon();
    ASSERT_TRUE(icon.valid());
    // Open the About box from the menu and minimise it.
    RightClick(icon);
    ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    Xdo({QStringLiteral("key"), QStringLiteral("h")});
    ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("ヘルプ(&H)"), {}).valid(); }));
    Xdo({QStringLiteral("key"), QStringLiteral("a")});
    const QString aboutTitle = QStringLiteral("バージョン情報");
    QString about;
    ASSERT_TRUE(WaitFor([&] { return !(about = VisibleWindows(aboutTitle).value(0)).isEmpty(); }));
    Xdo({QStringLiteral("windowminimize"), about});
    ASSERT_TRUE(WaitFor([&] {
        return RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), about, QStringLiteral("_NET_WM_STATE")})
            .contains(QStringLiteral("HIDDEN"));
    }));

    QElapsedTimer t;
    t.start();
    QProcess* second = Start();
    ASSERT_TRUE(second->waitForFinished(10000));
    std::printf("second start ended after %lld ms\n", static_cast<long long>(t.elapsed()));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == about; }));
    EXPECT_FALSE(RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), about, QStringLiteral("_NET_WM_STATE")})
                     .contains(QStringLiteral("HIDDEN")));
    EXPECT_EQ(CountWindows(QStringLiteral("Vemaris"), QStringLiteral("24x24")), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
    // The About box is the active window now: Esc closes it, then the program can end.
    Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(WaitFor([&] { return VisibleWindows(aboutTitle).isEmpty(); }));
    // A close request that arrives while the About box is still being taken down finds the
    // main window blocked by it, and Qt drops such requests: ask again, as a user would.
    bool ended = false;
    for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
        SendCloseToVemaris();
        ended = first->waitForFinished(1000);
    }
    EXPECT_TRUE(ended);
}

TEST_F(ShellJourneys, TitleShowsAndAClickClosesIt) {
    WriteSettings([](vemaris::AppSettings& s) { s.option.showTitle = 1; });
    QProcess* vm = Start();
    Geometry title;
    ASSERT_TRUE(WaitFor([&] { return (title = FindWindow(QStringLiteral("ヴェマリス"), QStringLiteral("350x200"))).valid(); }));
    EXPECT_EQ(title.x, (1920 - 350) / 2);
    Xdo({QStringLiteral("mousemove"), QString::number(title.x + 100), QString::number(title.y + 100),
         QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] { return !FindWindow(QStringLiteral("ヴェマリス"), QStringLiteral("350x200")).valid(); }, 1500));
    SendCloseToVemaris();
    EXPECT_TRUE(vm->waitForFinished(10000));
}

TEST_F(ShellJourneys, AutomationObjectKeepsTheProgramThroughAClose) {
    const QString service = QDir(QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")))
                                .filePath(QStringLiteral("dbus-1/services/Vemaris.Application.service"));
    QFile::remove(service);
    WriteSettings([](vemaris::AppSettings&) {});
    // A start by hand writes the activation entry, pointing at this copy.
    QProcess* plain = Start();
    ASSERT_TRUE(WaitForIcon().valid());
    QFile f(service);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(entry.contains(QStringLiteral("Name=Vemaris.Application")));
    EXPECT_TRUE(entry.contains(exe + QStringLiteral("' -Embedding")));
    SendCloseToVemaris();
    ASSERT_TRUE(plain->waitForFinished(10000));

    // A controller's call starts the program through the bus and holds an object.
    QDBusInterface app(QStringLiteral("Vemaris.Application"), QStringLiteral("/"),
                       QStringLiteral("Vemaris.Application"), QDBusConnection::sessionBus());
    QDBusReply<QDBusObjectPath> object = app.call(QStringLiteral("CreateObject"));
    if (!object.isValid() && object.error().type() == QDBusError::ServiceUnknown) {
        // A bus started before XDG_DATA_HOME was set does not read that folder: start the
        // program as the bus would.
        std::printf("bus activation unavailable (%s); starting with -Embedding\n",
                    object.error().message().toUtf8().constData());
        Start({QStringLiteral("-Embedding")});
        ASSERT_TRUE(WaitFor([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                            QStringLiteral("Vemaris.Application")); }));
        object = app.call(QStringLiteral("CreateObject"));
    }
    ASSERT_TRUE(object.isValid()) << object.error().message().toStdString();
    ASSERT_TRUE(WaitForIcon().valid());
    SendCloseToVemaris();
    Pause(1000);
    EXPECT_TRUE(FindWindow(QStringLiteral("Vemaris"), QStringLiteral("24x24")).valid());
    EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("Vemaris.Application")));
    app.call(QStringLiteral("Release"));
    Pause(300);
    SendCloseToVemaris();
    EXPECT_TRUE(WaitFor([] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                        QStringLiteral("Vemaris.Application")); }));
}

}  // namespace
