// The program told it runs in a Wayland session (XDG_SESSION_TYPE=wayland) while its windows stay
// on the test desktop's X server, with stand-in desktop services on a private session bus: the
// capture key bound through the shortcuts portal in each key mode and again after the sheet's OK,
// a capture asked for on the command line taking the portal's picture and removing its file, the
// active window through KWin's screenshot service, and a refused, failed or unanswered screenshot
// leaving no file behind and saying why in a balloon; without the shortcuts portal, a balloon
// naming the command to bind instead.
#include <QDBusMessage>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <map>
#include <optional>

#include "capture/capture_job.h"
#include "program_fixture.h"
#include "shell/shell_ids.h"
#include "standin_support.h"

namespace {

using namespace vemaris::test;

const QString kBind = QStringLiteral("org.freedesktop.portal.GlobalShortcuts.BindShortcuts");
const QString kCreate = QStringLiteral("org.freedesktop.portal.GlobalShortcuts.CreateSession");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot.Screenshot");
const QString kCaptureWindow = QStringLiteral("org.kde.KWin.ScreenShot2.CaptureActiveWindow");
constexpr QRgb kPortalColour = 0x2a7f3c;
// The whole desktop, as XWayland's screen would be.
const QSize kPortalSize(1920, 1080);

// The shortcuts of one logged BindShortcuts call: id -> its properties as logged.
std::map<QString, QString> Shortcuts(const QString& line) {
    // Pulls each ("id", {properties}) pair out of a logged call: for ("capture", {"description":
    // "x", "preferred_trigger": "Print"}) the map gets capture -> "description": "x",
    // "preferred_trigger": "Print". The properties stop at the first '}', a repeated id keeps its
    // last properties, and a line with no pairs gives an empty map.
    std::map<QString, QString> out;
    static const QRegularExpression re(QStringLiteral("\\(\"([^\"]+)\", \\{([^}]*)\\}\\)"));
    for (auto it = re.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        out[m.captured(1)] = m.captured(2);
    }
    return out;
}

class PortalJourneys : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A skipped or already failing base setup returns before the bus starts or any variable
        // changes; saved is then empty, so TearDown restores nothing.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(bus.Start()) << "dbus-daemon did not start a private bus";
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("portal")));
        // The program started from here inherits these: the Wayland services of the private bus.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE", "WAYLAND_DISPLAY"}) {
            // Each variable is recorded as its value or as nullopt, so TearDown can unset those
            // that were not set before rather than leave them empty.
            if (qEnvironmentVariableIsSet(name)) saved[name] = qgetenv(name);
            else saved[name] = std::nullopt;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        qputenv("XDG_SESSION_TYPE", "wayland");
        // With WAYLAND_DISPLAY gone the program's windows stay on the X server even though the
        // session type says wayland.
        qunsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        ProgramTest::TearDown();
        // The conversations, for a failure's reader.
        if (HasFailure()) {
            for (const auto* s : {portal.get(), kwin.get(), notifications.get()})
                if (s) std::printf("--- %s\n", qPrintable(s->Calls().join(QLatin1Char('\n'))));
        }
        // Puts every recorded variable back, or removes it if it was unset, so the next test
        // starts from the outer environment.
        for (const auto& [name, value] : saved) {
            if (value) qputenv(name.c_str(), *value);
            else qunsetenv(name.c_str());
        }
    }
    // The caller's args come first and the picture folder, colour and size are appended; the
    // folder is the "portal" directory made in SetUp, and its "wrote" lines are what PortalFiles
    // reads.
    void StartPortal(QStringList args = {}) {
        portal = std::make_unique<StandIn>(bus, QStringLiteral("portal_standin"), QStringLiteral("org.freedesktop.portal.Desktop"),
                                           dir.path(),
                                           args << QStringLiteral("--png-dir") << dir.filePath(QStringLiteral("portal"))
                                                << QStringLiteral("--color") << QStringLiteral("2a7f3c") << QStringLiteral("--size")
                                                << QStringLiteral("1920x1080"));
        ASSERT_TRUE(portal->up()) << "the portal stand-in did not start";
    }
    void StartKWin(QStringList args = {}) {
        kwinPicture = dir.filePath(QStringLiteral("kwin-window.png"));
        kwin = std::make_unique<StandIn>(bus, QStringLiteral("kwin_standin"), QStringLiteral("org.kde.KWin"), dir.path(),
                                         args << QStringLiteral("--picture") << kwinPicture);
        ASSERT_TRUE(kwin->up()) << "the KWin stand-in did not start";
    }
    // A tray host on the bus that shows the program's balloons as notifications, logged with
    // their texts (the tray icon is then no X window).
    void StartNotifications() {
        notifications = std::make_unique<StandIn>(bus, QStringLiteral("notifications_standin"),
                                                  QStringLiteral("org.kde.StatusNotifierWatcher"), dir.path(), QStringList());
        ASSERT_TRUE(notifications->up()) << "the notifications stand-in did not start";
    }
    // The balloons so far whose text is `text`.
    int Balloons(const std::string& text) const {
        // Counts Notify calls whose logged text holds `text` in quotes, which keeps a text that is
        // only part of a longer one from counting; each call adds at most one.
        int n = 0;
        for (const QString& call : notifications->Calls(QStringLiteral("org.freedesktop.Notifications.Notify")))
            n += call.contains(QLatin1Char('"') + QString::fromStdString(text) + QLatin1Char('"'));
        return n;
    }
    // The program running with 24-bit captures, once it has bound its shortcuts.
    QProcess* StartBound(const std::function<void(vemaris::AppSettings&)>& edit) {
        // 24 bits is set before `edit` runs, so a test's edit can still override it.
        WriteSettings([&](vemaris::AppSettings& s) {
            s.capture.colorBits = 24;
            edit(s);
        });
        QProcess* vm = Start();
        // A missing BindShortcuts is only an expectation, so the started process is still returned
        // for the test to stop; a short pause follows the first bind.
        EXPECT_TRUE(WaitFor([&] { return !portal->Calls(kBind).isEmpty(); }, 10000)) << "no BindShortcuts at start";
        Pause(300);
        return vm;
    }
    bool Activate(const QString& id) {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/StandIn"),
                                                        QStringLiteral("org.vemaris.StandIn"), QStringLiteral("Activate"));
        m << id;
        return bus.connection().call(m, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }
    // A capture as the tray's command takes it, asked for from the command line.
    bool CaptureNow() {
        // Runs a second instance with --capture; true only for a normal exit with code 0 within 15
        // seconds, and the tests then wait for the picture in Files().
        QProcess p;
        p.start(exe, {QStringLiteral("--capture")});
        return p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    void SetScreenshot(const QString& mode) {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/StandIn"),
                                                        QStringLiteral("org.vemaris.StandIn"), QStringLiteral("SetScreenshot"));
        m << mode;
        EXPECT_EQ(bus.connection().call(m, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
    }
    // The PNG files the portal said it wrote.
    QStringList PortalFiles() const {
        QStringList out;
        // A line "wrote /x/portal/a.png" yields "/x/portal/a.png", the part after the six
        // characters of "wrote ".
        for (const QString& line : portal->Calls())
            if (line.startsWith(QStringLiteral("wrote "))) out << line.mid(6);
        return out;
    }
    void TwoCapturesOfThePortalsPicture(const std::function<bool()>& trigger);

    PrivateBus bus;
    std::unique_ptr<StandIn> portal, kwin, notifications;
    QString kwinPicture;
    // Keyed by variable name; nullopt marks a variable that was unset before the test.
    std::map<std::string, std::optional<QByteArray>> saved;
};

// The key settings written before start and the shortcuts the portal must then be asked to bind;
// the cases pair modifiers 2|4 with CTRL+ALT, 1|2 with CTRL+SHIFT, code 0x43 with c and 0x7B with
// F12.
struct KeyModeCase {
    const char* name;
    std::int32_t keyMode;
    std::int16_t code, modifiers;
    std::map<QString, QString> triggers;  // shortcut id -> preferred trigger
};
// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const KeyModeCase& c, std::ostream* os) { *os << c.name; }

class PortalKeyModes : public PortalJourneys, public ::testing::WithParamInterface<KeyModeCase> {};

TEST_P(PortalKeyModes, TheCaptureKeyIsBoundAtStartWithItsTrigger) {
    StartPortal();
    const KeyModeCase& c = GetParam();
    QProcess* vm = StartBound([&](vemaris::AppSettings& s) {
        s.captureKey.keyMode = c.keyMode;
        s.captureKey.hotKeyCode = c.code;
        s.captureKey.hotKeyModifiers = c.modifiers;
    });
    const QStringList creates = portal->Calls(kCreate);
    // Exactly one session is created at start, and it carries both tokens the portal needs for the
    // request and session object paths.
    ASSERT_EQ(creates.size(), 1);
    EXPECT_TRUE(creates[0].contains(QStringLiteral("\"handle_token\": \""))) << creates[0].toStdString();
    EXPECT_TRUE(creates[0].contains(QStringLiteral("\"session_handle_token\": \""))) << creates[0].toStdString();
    const QStringList binds = portal->Calls(kBind);
    ASSERT_EQ(binds.size(), 1);
    // On the session the portal made, with no parent window.
    EXPECT_TRUE(binds[0].contains(QStringLiteral(" /org/freedesktop/portal/desktop/session/"))) << binds[0].toStdString();
    // The empty string before the options is the parent window, left blank.
    EXPECT_TRUE(binds[0].contains(QStringLiteral("] \"\" {"))) << binds[0].toStdString();
    const auto bound = Shortcuts(binds[0]);
    // Equal sizes mean no extra shortcut is bound: one for the first three cases, capture and
    // capture-window for WindowsStandard.
    ASSERT_EQ(bound.size(), c.triggers.size()) << binds[0].toStdString();
    for (const auto& [id, trigger] : c.triggers) {
        ASSERT_TRUE(bound.count(id)) << id.toStdString() << " missing in " << binds[0].toStdString();
        EXPECT_TRUE(bound.at(id).contains(QStringLiteral("\"preferred_trigger\": \"") + trigger + QLatin1Char('"')))
            << bound.at(id).toStdString();
    }
    // Every case expects "capture", so the lookup below the size check cannot miss.
    EXPECT_TRUE(bound.at(QStringLiteral("capture")).contains(QStringLiteral("\"description\": \"キャプチャー\"")));
    if (bound.count(QStringLiteral("capture-window"))) {
        EXPECT_TRUE(bound.at(QStringLiteral("capture-window"))
                        .contains(QStringLiteral("\"description\": \"アクティブウィンドウのキャプチャー\"")));
    }
    EXPECT_TRUE(Stop(vm));
}

// Each case's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(
    Modes, PortalKeyModes,
    ::testing::Values(KeyModeCase{"PrintScreen", 0, 0, 0, {{QStringLiteral("capture"), QStringLiteral("Print")}}},
                      KeyModeCase{"UserKey", 1, 0x43, 2 | 4, {{QStringLiteral("capture"), QStringLiteral("CTRL+ALT+c")}}},
                      KeyModeCase{"UserKeyWithShiftAndFunctionKey", 1, 0x7B, 1 | 2,
                                  {{QStringLiteral("capture"), QStringLiteral("CTRL+SHIFT+F12")}}},
                      KeyModeCase{"WindowsStandard", 2, 0, 0,
                                  {{QStringLiteral("capture"), QStringLiteral("Print")},
                                   {QStringLiteral("capture-window"), QStringLiteral("ALT+Print")}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PortalJourneys, TheSheetsOkBindsTheKeyAgain) {
    StartPortal();
    QProcess* vm = StartBound([](vemaris::AppSettings&) {});
    // Default settings bind the capture key to Print before the sheet changes it.
    ASSERT_EQ(Shortcuts(portal->Calls(kBind).value(0))[QStringLiteral("capture")].contains(QStringLiteral("\"Print\"")), true);
    icon = WaitForIcon();
    ASSERT_TRUE(icon.valid());
    OpenSheet();
    // Five pages on to キャプチャーキー; past the check box to the key group, the user key,
    // its control, then away from it (it would take Return as the key) and OK.
    Keys({QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab"),
          QStringLiteral("ctrl+Tab"), QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Tab"),
          QStringLiteral("ctrl+shift+F12"), QStringLiteral("Tab"), QStringLiteral("Return")});
    // The sheet's window closing shows OK was taken.
    ASSERT_TRUE(WaitFor([] { return VisibleWindows(kSheetTitle).isEmpty(); }));
    // A second BindShortcuts must follow OK, and the last one is the one checked.
    ASSERT_TRUE(WaitFor([&] { return portal->Calls(kBind).size() >= 2; }, 10000)) << "no BindShortcuts after OK";
    const auto bound = Shortcuts(portal->Calls(kBind).last());
    // The user key mode binds only "capture", not the window shortcut.
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_TRUE(bound.at(QStringLiteral("capture")).contains(QStringLiteral("\"preferred_trigger\": \"CTRL+SHIFT+F12\"")))
        << bound.at(QStringLiteral("capture")).toStdString();
    // The new key mode was also written to the settings.
    EXPECT_EQ(ReadSettings().captureKey.keyMode, 1);
    EXPECT_TRUE(Stop(vm));
}

// Two captures from `trigger`: the portal's picture each time, its file removed, the number on.
void PortalJourneys::TwoCapturesOfThePortalsPicture(const std::function<bool()>& trigger) {
    StartPortal();
    QProcess* vm = StartBound([](vemaris::AppSettings&) {});
    // Each trigger waits for the count of saved files to reach n before the next, so the two
    // captures are numbered in order.
    for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(trigger());
        ASSERT_TRUE(WaitFor([&] { return Files().size() == n; }, 10000)) << "no capture " << n;
    }
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("VM-00001.bmp"), QStringLiteral("VM-00002.bmp")}));
    for (const QString& f : Files()) {
        const QImage img = Picture(f);
        // The full desktop size in one uniform colour shows the portal's PNG is what was saved.
        EXPECT_EQ(img.size(), kPortalSize) << f.toStdString();
        EXPECT_TRUE(Uniform(img, kPortalColour)) << f.toStdString();
    }
    const QStringList shots = portal->Calls(kScreenshot);
    ASSERT_EQ(shots.size(), 2);
    for (const QString& call : shots) {
        // Each request is non-interactive, non-modal and carries its own handle token.
        EXPECT_TRUE(call.contains(QStringLiteral("\"interactive\": false"))) << call.toStdString();
        EXPECT_TRUE(call.contains(QStringLiteral("\"modal\": false"))) << call.toStdString();
        EXPECT_TRUE(call.contains(QStringLiteral("\"handle_token\": \""))) << call.toStdString();
    }
    // The portal's files were read and removed.
    const QStringList pngs = PortalFiles();
    ASSERT_EQ(pngs.size(), 2);
    // Every PNG the portal wrote must be gone after the program read it.
    for (const QString& png : pngs) EXPECT_FALSE(QFileInfo::exists(png)) << png.toStdString();
    ASSERT_TRUE(Stop(vm));
    // Read after Stop so the written settings are seen: two captures from 1 leave 3 as the next
    // number.
    EXPECT_EQ(ReadSettings().save.nextNumber, 3);
}

TEST_F(PortalJourneys, ACaptureCommandTakesThePortalsPictureAndRemovesItsFile) {
    // The trigger is the command-line capture, as the tray's command runs it.
    TwoCapturesOfThePortalsPicture([&] { return CaptureNow(); });
}

struct WindowCase {
    const char* name;
    std::int32_t cursor;  // the cursor option
    const char* format;   // of the raw picture: 5 ARGB32, 4 RGB32
    const char* pad;      // bytes after each row
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class PortalActiveWindow : public PortalJourneys, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PortalActiveWindow, KWinGivesTheActiveWindowWithTheCursorAsSet) {
    StartNotifications();
    StartPortal();
    const WindowCase& c = GetParam();
    // A 300x200 window picture, far from the portal's 1920x1080, so the saved file tells which
    // service answered.
    StartKWin({QStringLiteral("--size"), QStringLiteral("300x200"), QStringLiteral("--format"), QLatin1String(c.format),
               QStringLiteral("--pad"), QLatin1String(c.pad)});
    const int cursor = c.cursor;
    QProcess* vm = StartBound([&](vemaris::AppSettings& s) {
        // Area 1 is the active window.
        s.capture.area = 1;
        s.capture.includeCursor = cursor;
    });
    ASSERT_TRUE(CaptureNow());
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 1; }, 10000));
    Pause(300);
    const QStringList calls = kwin->Calls(kCaptureWindow);
    ASSERT_EQ(calls.size(), 1);
    // The include-cursor flag follows the cursor option; decorations are always asked for.
    EXPECT_TRUE(calls[0].contains(QStringLiteral("\"include-cursor\": ") + (cursor ? QStringLiteral("true") : QStringLiteral("false"))))
        << calls[0].toStdString();
    EXPECT_TRUE(calls[0].contains(QStringLiteral("\"include-decoration\": true"))) << calls[0].toStdString();
    // With KWin answering, the portal is never asked for a screenshot.
    EXPECT_TRUE(portal->Calls(kScreenshot).isEmpty());
    // Both sides are brought to RGB32 so only their pixels are compared, not their stored formats.
    EXPECT_EQ(Picture(Files().at(0)).convertToFormat(QImage::Format_RGB32),
              QImage(kwinPicture).convertToFormat(QImage::Format_RGB32));
    // The compositor gives the window: no word about capturing the desktop instead.
    EXPECT_EQ(Balloons(vemaris::kNoWindowNoCursorText), 0);
    EXPECT_TRUE(Stop(vm));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PortalActiveWindow,
                         ::testing::Values(WindowCase{"WithoutCursorArgb", 0, "5", "0"},
                                           WindowCase{"WithCursorRgbPaddedRows", 1, "4", "16"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PortalJourneys, WithoutKWinTheActiveWindowAreaTakesTheDesktopAndSaysSoOnce) {
    StartNotifications();
    StartPortal();
    QProcess* vm = StartBound([](vemaris::AppSettings& s) { s.capture.area = 1; });
    for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(CaptureNow());
        ASSERT_TRUE(WaitFor([&] { return Files().size() == n; }, 10000));
    }
    Pause(300);
    for (const QString& f : Files()) {
        const QImage img = Picture(f);
        EXPECT_EQ(img.size(), kPortalSize);
        EXPECT_TRUE(Uniform(img, kPortalColour));
    }
    EXPECT_EQ(Balloons(vemaris::kNoWindowNoCursorText), 1);
    EXPECT_TRUE(Stop(vm));
}

TEST_F(PortalJourneys, AShortcutsActivationCapturesAsTheKeyDoes) {
    TwoCapturesOfThePortalsPicture([&] { return Activate(QStringLiteral("capture")); });
}

TEST_F(PortalJourneys, TheWindowsStandardAltShortcutTakesTheActiveWindow) {
    StartPortal();
    // The window picture is 200x120 without padding; key mode 2 makes the program bind both
    // shortcuts.
    StartKWin({QStringLiteral("--size"), QStringLiteral("200x120"), QStringLiteral("--format"), QStringLiteral("4")});
    QProcess* vm = StartBound([](vemaris::AppSettings& s) { s.captureKey.keyMode = 2; });
    ASSERT_TRUE(Activate(QStringLiteral("capture-window")));
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 1; }, 10000));
    ASSERT_TRUE(Activate(QStringLiteral("capture")));
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 2; }, 10000));
    Pause(300);
    // The first file came from KWin and the second from the portal, one call to each.
    EXPECT_EQ(Picture(Files().at(0)).convertToFormat(QImage::Format_RGB32),
              QImage(kwinPicture).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(Picture(Files().at(1)).size(), kPortalSize);
    EXPECT_EQ(kwin->Calls(kCaptureWindow).size(), 1);
    EXPECT_EQ(portal->Calls(kScreenshot).size(), 1);
    EXPECT_TRUE(Stop(vm));
}

TEST_F(PortalJourneys, WithoutTheShortcutsPortalABalloonNamesTheCommandOnce) {
    StartNotifications();
    StartPortal({QStringLiteral("--no-shortcuts")});
    WriteSettings([](vemaris::AppSettings& s) { s.capture.colorBits = 24; });
    QProcess* vm = Start();
    // The balloon's text is built from the executable's path, the command the user is told to
    // bind.
    const std::string text = vemaris::shell::KeyUnavailableText(exe.toStdString());
    ASSERT_TRUE(WaitFor([&] { return Balloons(text) == 1; }, 10000)) << "no balloon: " << text;
    // No shortcuts session is even attempted.
    EXPECT_TRUE(portal->Calls(kCreate).isEmpty());
    // The command it names still captures, and the word is not said again.
    ASSERT_TRUE(CaptureNow());
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 1; }, 10000));
    Pause(500);
    // After a capture and a pause, the balloon count is still one.
    EXPECT_EQ(Balloons(text), 1);
    EXPECT_TRUE(Stop(vm));
}

struct RefusedCase {
    const char* mode;
    // The silent case needs the longest wait, since nothing answers and the program must give up
    // first.
    int waitMs;  // long enough for the program to have given up on the answer
    vemaris::platform::GrabRefusal why;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.mode; }

class PortalRefuses : public PortalJourneys, public ::testing::WithParamInterface<RefusedCase> {};

// A refused, failed or unanswered screenshot leaves no file, shows the matching reason once and
// keeps the program running; the next good capture still gets number 1 and leaves 2 as the next.
TEST_P(PortalRefuses, NoFileAndTheNumberStays) {
    StartNotifications();
    StartPortal({QStringLiteral("--screenshot"), QLatin1String(GetParam().mode)});
    QProcess* vm = StartBound([](vemaris::AppSettings&) {});
    ASSERT_TRUE(CaptureNow());
    ASSERT_TRUE(WaitFor([&] { return portal->Calls(kScreenshot).size() == 1; }, 10000));
    const std::string why = vemaris::NoPictureText(GetParam().why);
    EXPECT_TRUE(WaitFor([&] { return Balloons(why) == 1; }, GetParam().waitMs)) << "no balloon: " << why;
    Pause(500);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(vm->state(), QProcess::Running);
    // The next capture that succeeds takes the first number.
    SetScreenshot(QStringLiteral("ok"));
    ASSERT_TRUE(CaptureNow());
    ASSERT_TRUE(WaitFor([&] { return Files().size() == 1; }, 10000));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("VM-00001.bmp")});
    ASSERT_TRUE(Stop(vm));
    EXPECT_EQ(ReadSettings().save.nextNumber, 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, PortalRefuses,
                         ::testing::Values(RefusedCase{"cancel", 5000, vemaris::platform::GrabRefusal::Cancelled},
                                           RefusedCase{"fail", 5000, vemaris::platform::GrabRefusal::Failed},
                                           RefusedCase{"silent", 15000, vemaris::platform::GrabRefusal::NoAnswer}),
                         [](const auto& p) { return std::string(p.param.mode); });

}  // namespace
