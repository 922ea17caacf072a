// The program on the test desktop: tray icon and menu, toggles saved at exit, the close request,
// a second start, the title, and the automation service on the session bus.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "settings/settings.h"

namespace {

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool valid() const { return w > 0; }
};

// A window of the tree, by its name and size ("WxH" or "" for any), in root coordinates.
Geometry FindWindow(const QString& name, const QString& size) {
    const QString tree = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression re(QStringLiteral("\"%1\":.*\\s(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)")
                                    .arg(QRegularExpression::escape(name)));
    for (const QString& line : tree.split(QLatin1Char('\n'))) {
        const auto m = re.match(line);
        if (!m.hasMatch()) continue;
        if (!size.isEmpty() && m.captured(1) + QLatin1Char('x') + m.captured(2) != size) continue;
        return {m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt()};
    }
    return {};
}

int CountWindows(const QString& name, const QString& size) {
    const QString tree = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    int n = 0;
    for (const QString& line : tree.split(QLatin1Char('\n')))
        n += line.contains(QLatin1Char('"') + name + QLatin1Char('"')) && line.contains(QLatin1Char(' ') + size + QLatin1Char('+'));
    return n;
}

template <class F>
bool WaitFor(F condition, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition()) return true;
        QThread::msleep(50);
    }
    return condition();
}

void Xdo(const QStringList& args) { RunTool(QStringLiteral("xdotool"), args); }

// The close request (WM_DELETE_WINDOW) to every root child captioned "Vemaris", as Vemclean sends it.
void SendCloseToVemaris() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto atom = [c](const char* n) {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(n)), n), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS"), del = atom("WM_DELETE_WINDOW");
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto* name = xcb_get_property_reply(c, xcb_get_property(c, 0, kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        const bool match = name && xcb_get_property_value_length(name) == 7 &&
                           memcmp(xcb_get_property_value(name), "Vemaris", 7) == 0;
        free(name);
        if (!match) continue;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = kids[i];
        ev.type = protocols;
        ev.data.data32[0] = del;
        xcb_send_event(c, 0, kids[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    }
    free(tree);
    xcb_flush(c);
    xcb_disconnect(c);
}

class ShellJourneys : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("VEMARIS_TEST_DESKTOP")) GTEST_SKIP() << "needs the test desktop (scripts/lib/desktop.sh)";
        static int argc = 1;
        static char name[] = "shell_journeys";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        ASSERT_TRUE(dir.isValid());
        // A program folder of its own, so the settings file is this test's.
        for (const char* f : {"Vemaris", "libkeytap.so"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VEMARIS_BIN_DIR "/") + QLatin1String(f), dir.filePath(QLatin1String(f))));
        exe = dir.filePath(QStringLiteral("Vemaris"));
        settingsPath = dir.filePath(QStringLiteral("Vemaris.Dat")).toStdString();
    }
    void TearDown() override {
        for (auto& p : running)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
    void WriteSettings(const std::function<void(vemaris::AppSettings&)>& edit) {
        vemaris::AppSettings s(dir.path().toStdString());
        s.option.showTitle = 0;
        edit(s);
        ASSERT_TRUE(s.SaveSettingsFile(settingsPath));
    }
    vemaris::AppSettings ReadSettings() {
        vemaris::AppSettings s(dir.path().toStdString());
        EXPECT_TRUE(s.LoadSettings(settingsPath));
        return s;
    }
    QProcess* Start(const QStringList& args = {}) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(exe, args);
        running.back()->waitForStarted();
        return running.back().get();
    }
    Geometry WaitForIcon() {
        Geometry g;
        WaitFor([&] { return (g = FindWindow(QStringLiteral("Vemaris"), QStringLiteral("24x24"))).valid(); });
        return g;
    }
    QImage Grab(const Geometry& g) {
        const QString file = dir.filePath(QStringLiteral("grab.png"));
        RunTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                       QStringLiteral("%1x%2+%3+%4").arg(g.w).arg(g.h).arg(g.x).arg(g.y), file});
        return QImage(file);
    }
    // A right click on the icon where it is now (the tray host may have moved it).
    void RightClick(Geometry icon) {
        if (const Geometry now = WaitForIcon(); now.valid()) icon = now;
        // Qt's tray turns a second right press within the double-click time into a double
        // click, which opens nothing: leave a pause between clicks.
        QThread::msleep(600);
        Xdo({QStringLiteral("mousemove"), QString::number(icon.x + icon.w / 2), QString::number(icon.y + icon.h / 2),
             QStringLiteral("click"), QStringLiteral("3")});
    }

    QTemporaryDir dir;
    QString exe;
    std::string settingsPath;
    std::vector<std::unique_ptr<QProcess>> running;
};

TEST_F(ShellJourneys, TrayMenuTogglesAndExitSavesTheSettings) {
    WriteSettings([](vemaris::AppSettings& s) { s.schedule.enabled = 1; });
    QProcess* vm = Start();
    const Geometry icon = WaitForIcon();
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
    const Geometry icon = WaitForIcon();
    ASSERT_TRUE(icon.valid());
    RightClick(icon);
    ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    Xdo({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(WaitFor([&] { return !FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    QThread::msleep(200);
    SendCloseToVemaris();
    ASSERT_TRUE(vm->waitForFinished(10000));
    EXPECT_EQ(ReadSettings().alarm.enabled, 1);
}

TEST_F(ShellJourneys, SecondStartBringsTheFirstForwardAndLeavesOneIcon) {
    WriteSettings([](vemaris::AppSettings&) {});
    QProcess* first = Start();
    const Geometry icon = WaitForIcon();
    ASSERT_TRUE(icon.valid());
    // Open the About box from the menu and minimise it.
    RightClick(icon);
    ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    Xdo({QStringLiteral("key"), QStringLiteral("h")});
    ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("ヘルプ(&H)"), {}).valid(); }));
    Xdo({QStringLiteral("key"), QStringLiteral("a")});
    QString about;
    ASSERT_TRUE(WaitFor([&] {
        about = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--name"), QStringLiteral("^バージョン情報$")}).trimmed();
        return !about.isEmpty();
    }));
    about = about.section(QLatin1Char('\n'), 0, 0);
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
    EXPECT_TRUE(WaitFor([&] {
        const QString active = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
        return active == about;
    }));
    EXPECT_FALSE(RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), about, QStringLiteral("_NET_WM_STATE")})
                     .contains(QStringLiteral("HIDDEN")));
    EXPECT_EQ(CountWindows(QStringLiteral("Vemaris"), QStringLiteral("24x24")), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
    // The About box is the active window now: Esc closes it, then the program can end.
    Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(WaitFor([&] { return RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                       QStringLiteral("--name"), QStringLiteral("^バージョン情報$")})
                                         .trimmed()
                                         .isEmpty(); }));
    SendCloseToVemaris();
    EXPECT_TRUE(first->waitForFinished(10000));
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
    QThread::msleep(1000);
    EXPECT_TRUE(FindWindow(QStringLiteral("Vemaris"), QStringLiteral("24x24")).valid());
    EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("Vemaris.Application")));
    app.call(QStringLiteral("Release"));
    QThread::msleep(300);
    SendCloseToVemaris();
    EXPECT_TRUE(WaitFor([] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                        QStringLiteral("Vemaris.Application")); }));
}

}  // namespace
