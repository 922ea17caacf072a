#pragma once
// The real program on the test desktop: a private copy of the program folder with its own
// settings file, started and stopped by the test, and looked at through the X tools.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../desktop_test_support.h"
#include "settings/settings.h"

namespace vemaris::test {

inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline void Xdo(const QStringList& args) { RunTool(QStringLiteral("xdotool"), args); }

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool valid() const { return w > 0; }
};

// A window of the tree, by its name and size ("WxH" or "" for any), in root coordinates.
inline Geometry FindWindow(const QString& name, const QString& size) {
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

inline int CountWindows(const QString& name, const QString& size) {
    const QString tree = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    int n = 0;
    for (const QString& line : tree.split(QLatin1Char('\n')))
        n += line.contains(QLatin1Char('"') + name + QLatin1Char('"')) && line.contains(QLatin1Char(' ') + size + QLatin1Char('+'));
    return n;
}

// The visible windows whose title is exactly `title`, as xdotool ids.
// The settings sheet's caption.
inline const QString kSheetTitle = QStringLiteral("ヴェマリス");

inline QStringList VisibleWindows(const QString& title) {
    const QString out = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--name"),
                                                            QLatin1Char('^') + QRegularExpression::escape(title) +
                                                                QLatin1Char('$')});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QString ActiveWindow() {
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
}

// Waits for a condition while the test's own windows keep being served; a hang guard.
template <class F>
bool WaitFor(F condition, int ms = 8000) {
    return spin([&] { return condition(); }, ms) || condition();
}

// Lets `ms` pass while the test's own windows keep being served.
// A framed, coloured window of the test's own, placed in screen pixels (the test itself runs at Qt scale 1).
inline std::unique_ptr<QWidget> Solid(const QRect& r, const QColor& colour, const QString& name) {
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(name);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    w->setGeometry(r);
    w->show();
    return w;
}

// Whether every pixel of `img` is `colour` (and there are pixels).
inline bool Uniform(const QImage& img, QRgb colour) {
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xffffffu) != colour) return false;
    return !rgb.isNull();
}

inline void Pause(int ms) {
    QElapsedTimer t;
    t.start();
    spin([&] { return t.elapsed() >= ms; }, ms + 1000);
}

// The close request (WM_DELETE_WINDOW) to every root child captioned "Vemaris", as Vemclean sends it.
inline void SendCloseToVemaris() {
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

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("VEMARIS_TEST_DESKTOP")) GTEST_SKIP() << "needs the test desktop (scripts/lib/desktop.sh)";
        App();
        ASSERT_TRUE(dir.isValid());
        // A program folder of its own, so the settings file and the captures are this test's. Copied
        // from the build's, or from VEMARIS_PROGRAM_DIR for a user who cannot reach the build.
        const QString from = qEnvironmentVariableIsSet("VEMARIS_PROGRAM_DIR") ? qEnvironmentVariable("VEMARIS_PROGRAM_DIR")
                                                                             : QStringLiteral(VEMARIS_BIN_DIR);
        for (const char* f : {"Vemaris", "libkeytap.so"})
            ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + QLatin1String(f), dir.filePath(QLatin1String(f)))) << f;
        exe = dir.filePath(QStringLiteral("Vemaris"));
        settingsPath = dir.filePath(QStringLiteral("Vemaris.Dat")).toStdString();
    }
    void TearDown() override {
        for (auto& p : running)
            if (p->state() != QProcess::NotRunning) {
                SendCloseToVemaris();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
    }
    // The settings file the program reads at start: the defaults without the title, then `edit`.
    void WriteSettings(const std::function<void(AppSettings&)>& edit) {
        AppSettings s(dir.path().toStdString());
        s.option.showTitle = 0;
        edit(s);
        ASSERT_TRUE(s.SaveSettingsFile(settingsPath));
    }
    AppSettings ReadSettings() {
        AppSettings s(dir.path().toStdString());
        EXPECT_TRUE(s.LoadSettings(settingsPath));
        return s;
    }
    QProcess* Start(const QStringList& args = {}) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.back()->start(exe, args);
        running.back()->waitForStarted();
        return running.back().get();
    }
    Geometry WaitForIcon() {
        Geometry g;
        WaitFor([&] { return (g = FindWindow(QStringLiteral("Vemaris"), QStringLiteral("24x24"))).valid(); });
        return g;
    }
    // Ends the program through its close request; true when it ended with code 0.
    bool Stop(QProcess* p) {
        SendCloseToVemaris();
        return p->waitForFinished(10000) && p->exitCode() == 0;
    }
    QImage Grab(const Geometry& g) {
        const QString file = dir.filePath(QStringLiteral("grab.png"));
        RunTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                       QStringLiteral("%1x%2+%3+%4").arg(g.w).arg(g.h).arg(g.x).arg(g.y), file});
        return QImage(file);
    }
    // Clicks on the icon where it is now (the tray host may have moved it).
    void Click(Geometry at, int button, int times = 1) {
        if (const Geometry now = WaitForIcon(); now.valid()) at = now;
        // Qt's tray turns a second press within the double-click time into a double click:
        // leave a pause before each click or pair.
        Pause(600);
        Xdo({QStringLiteral("mousemove"), QString::number(at.x + at.w / 2), QString::number(at.y + at.h / 2),
             QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
             QStringLiteral("80"), QString::number(button)});
    }
    void RightClick(const Geometry& at) { Click(at, 3); }
    void DoubleClick(const Geometry& at) { Click(at, 1, 2); }
    // Chooses a tray menu item by its mnemonic key.
    void MenuCommand(const Geometry& at, const QString& key) {
        RightClick(at);
        ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
        Xdo({QStringLiteral("key"), key});
        ASSERT_TRUE(WaitFor([&] { return !FindWindow(QStringLiteral("トレイ"), {}).valid(); }));
    }
    // The program running with its icon shown and its keys grabbed; `edit` as for WriteSettings.
    QProcess* StartReady(const std::function<void(AppSettings&)>& edit) {
        WriteSettings(edit);
        QProcess* vm = Start();
        icon = WaitForIcon();
        EXPECT_TRUE(icon.valid());
        Pause(500);  // the hook grabs just after the icon is added
        return vm;
    }
    // Opens the settings sheet from the icon; the sheet's window id.
    QString OpenSheet() {
        DoubleClick(icon);
        QStringList sheets;
        EXPECT_TRUE(WaitFor([&] { return (sheets = VisibleWindows(kSheetTitle)).size() == 1; }));
        const QString id = sheets.value(0);
        EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == id; }));
        return id;
    }
    void Keys(const QStringList& keys) {
        for (const QString& k : keys) {
            Xdo({QStringLiteral("key"), k});
            Pause(100);
        }
    }
    // A capture file of the program folder once it is whole: the program writes it in pieces
    // after making it, so a file that has just appeared may not read yet.
    QImage Picture(const QString& name) const {
        QImage img;
        WaitFor([&] { return !(img = QImage(dir.filePath(name))).isNull(); }, 5000);
        return img;
    }
    // The capture files of the program folder with this extension, by name.
    QStringList Files(const QString& ext = QStringLiteral("bmp")) const {
        return QDir(dir.path()).entryList({QStringLiteral("*.") + ext}, QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    Geometry icon;  // set by StartReady
    QString exe;
    std::string settingsPath;
    std::vector<std::unique_ptr<QProcess>> running;
};

}  // namespace vemaris::test
