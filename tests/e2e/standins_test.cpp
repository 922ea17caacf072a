// The stand-in desktop services answer as the real ones do, asked by a plain D-Bus client: the
// portal's shortcut sessions, bindings and activations, its screenshot answers, KWin's
// active-window picture through a pipe, and the tray host's notifications. The journeys that use them trust these answers.
#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QImage>
#include <QUrl>

#include "standin_support.h"

namespace {

using namespace vemaris::test;

// These three names are the portal's well-known bus name, its one object path and the shortcuts
// interface; every portal call and every request path below is built from them.
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Collects the signals of one kind the bus delivers.
class Catcher : public QObject {
    Q_OBJECT
public:
    // Empty service and path strings match the signal from any sender on any object, so only the
    // interface and member filter. The connect result is checked because a failed match rule would
    // otherwise leave `got` empty and show up later as a timeout.
    Catcher(QDBusConnection& bus, const QString& iface, const QString& name) {
        EXPECT_TRUE(bus.connect(QString(), QString(), iface, name, this, SLOT(Take(QDBusMessage))));
    }
    // Every matching signal in arrival order; Next removes what it returns, and tests that only
    // need the first arrival read `got` directly.
    std::vector<QDBusMessage> got;
    // The next one on `path`, waited for.
    QDBusMessage Next(const QString& path) {
        // Stays a default QDBusMessage with no arguments if spin gives up, so a caller's check of
        // the argument count fails instead of reading garbage.
        QDBusMessage found;
        spin([&] {
            for (auto it = got.begin(); it != got.end(); ++it)
                if (it->path() == path) {
                    found = *it;
                    // Erasing invalidates `it`, so the lambda returns at once; removing the signal
                    // also lets a later Next on the same path find the following one.
                    got.erase(it);
                    return true;
                }
            return false;
        });
        return found;
    }
public slots:
    // The parameter must stay a QDBusMessage to match the SLOT string in the constructor; a bare
    // message is what carries the path Next filters on.
    void Take(const QDBusMessage& m) { got.push_back(m); }
};

class StandIns : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(bus.Start()) << "dbus-daemon did not start a private bus";
    }
    QDBusMessage Call(const QString& service, const QString& path, const QString& iface, const QString& method,
                      const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, method);
        m.setArguments(args);
        // Blocks for up to 10 s; a failure comes back as an ErrorMessage rather than throwing,
        // which is why every caller checks type() first.
        return bus.connection().call(m, QDBus::Block, 10000);
    }
    QString RequestPath(const QString& token) {
        QString sender = bus.connection().baseService().mid(1);
        return kPortalPath + QStringLiteral("/request/") + sender.replace(QLatin1Char('.'), QLatin1Char('_')) +
               QLatin1Char('/') + token;
    }
    QTemporaryDir dir;
    PrivateBus bus;
};

// A portal Response carries (uint code, a{sv} results); argument 1 is the results map, and a
// missing argument yields an empty map.
QVariantMap Results(const QDBusMessage& response) { return qdbus_cast<QVariantMap>(response.arguments().value(1)); }

TEST_F(StandIns, PortalMakesASessionBindsListsAndActivates) {
    StandIn portal(bus, QStringLiteral("portal_standin"), kPortal, dir.path(), {QStringLiteral("--png-dir"), dir.path()});
    ASSERT_TRUE(portal.up());
    // Both catchers exist before the first call, so a Response sent while CreateSession is still
    // being answered is not lost.
    Catcher responses(bus.connection(), QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    Catcher activated(bus.connection(), kShortcuts, QStringLiteral("Activated"));

    const QDBusMessage version = Call(kPortal, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("Get"), {kShortcuts, QStringLiteral("version")});
    ASSERT_EQ(version.type(), QDBusMessage::ReplyMessage) << version.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QDBusVariant>(version.arguments().value(0)).variant().toUInt(), 1u);

    // The reply holds only the request path; the session handle arrives later in the Response
    // signal on that path, which is why the test waits on `responses`.
    QDBusMessage r = Call(kPortal, kPortalPath, kShortcuts, QStringLiteral("CreateSession"),
                          {QVariantMap{{QStringLiteral("handle_token"), QStringLiteral("c1")},
                                       {QStringLiteral("session_handle_token"), QStringLiteral("s1")}}});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(r.arguments().value(0)).path(), RequestPath(QStringLiteral("c1")));
    QDBusMessage response = responses.Next(RequestPath(QStringLiteral("c1")));
    ASSERT_EQ(response.arguments().size(), 2);
    // Response code 0 is success in the portal's Request protocol.
    EXPECT_EQ(response.arguments().value(0).toUInt(), 0u);
    const QString session = Results(response).value(QStringLiteral("session_handle")).toString();
    EXPECT_TRUE(session.startsWith(kPortalPath + QStringLiteral("/session/"))) << session.toStdString();
    // The session path ends with the session_handle_token the caller chose, here "s1".
    EXPECT_TRUE(session.endsWith(QStringLiteral("/s1")));

    // The shortcuts as text through gdbus: a second client's marshalling, not this file's.
    QProcess gdbus;
    gdbus.setProcessEnvironment(bus.Environment());
    // The arguments are gdbus's text forms: the session path, an a(sa{sv}) shortcut list with a
    // non-ASCII description, an empty parent window, then the options. The log check below expects
    // Format's rendering of them: variants unwrapped, map keys quoted, the empty string as "".
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), kPortal,
                 QStringLiteral("--object-path"), kPortalPath, QStringLiteral("--method"), kShortcuts + QStringLiteral(".BindShortcuts"),
                 session,
                 QStringLiteral("[(\"capture\", {\"description\": <\"キャプチャー\">, \"preferred_trigger\": <\"CTRL+ALT+c\">})]"),
                 QString(), QStringLiteral("{\"handle_token\": <\"b1\">}")});
    ASSERT_TRUE(gdbus.waitForFinished(10000));
    EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    const QStringList binds = portal.Calls(kShortcuts + QStringLiteral(".BindShortcuts"));
    ASSERT_EQ(binds.size(), 1);
    EXPECT_TRUE(binds[0].contains(
        QStringLiteral("[(\"capture\", {\"description\": \"キャプチャー\", \"preferred_trigger\": \"CTRL+ALT+c\"})] \"\" "
                       "{\"handle_token\": \"b1\"}")))
        << binds[0].toStdString();

    r = Call(kPortal, kPortalPath, kShortcuts, QStringLiteral("ListShortcuts"),
             {QVariant::fromValue(QDBusObjectPath(session)), QVariantMap{{QStringLiteral("handle_token"), QStringLiteral("l1")}}});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    response = responses.Next(RequestPath(QStringLiteral("l1")));
    ASSERT_EQ(response.arguments().size(), 2);
    // The shortcuts entry is a variant holding a(sa{sv}), so it comes out as a QDBusArgument that
    // must be walked struct by struct.
    const QDBusArgument listed = Results(response).value(QStringLiteral("shortcuts")).value<QDBusArgument>();
    QStringList ids;
    listed.beginArray();
    while (!listed.atEnd()) {
        QString id;
        QVariantMap props;
        listed.beginStructure();
        listed >> id >> props;
        listed.endStructure();
        ids << id + QLatin1Char('=') + props.value(QStringLiteral("trigger_description")).toString();
    }
    listed.endArray();
    EXPECT_EQ(ids, QStringList{QStringLiteral("capture=CTRL+ALT+c")});

    r = Call(kPortal, QStringLiteral("/StandIn"), QStringLiteral("org.vemaris.StandIn"), QStringLiteral("Activate"),
             {QStringLiteral("capture")});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    ASSERT_TRUE(spin([&] { return !activated.got.empty(); }));
    const QVariantList a = activated.got[0].arguments();
    // Activated carries the session handle, the shortcut id, a timestamp and an options map; only
    // the timestamp's being non-zero is checked.
    ASSERT_EQ(a.size(), 4);
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(a[0]).path(), session);
    EXPECT_EQ(a[1].toString(), QStringLiteral("capture"));
    EXPECT_GT(a[2].toULongLong(), 0u);

    // A session the portal did not make is refused.
    r = Call(kPortal, kPortalPath, kShortcuts, QStringLiteral("ListShortcuts"),
             {QVariant::fromValue(QDBusObjectPath(kPortalPath + QStringLiteral("/session/x/y"))), QVariantMap()});
    EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage);
}

TEST_F(StandIns, PortalWithoutShortcutsHasNoVersionForThem) {
    StandIn portal(bus, QStringLiteral("portal_standin"), kPortal, dir.path(),
                   {QStringLiteral("--png-dir"), dir.path(), QStringLiteral("--no-shortcuts")});
    ASSERT_TRUE(portal.up());
    const QDBusMessage r = Call(kPortal, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                {kShortcuts, QStringLiteral("version")});
    // Without shortcuts the property lookup fails, yet the next line shows the failed Get is still
    // logged exactly once.
    EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(portal.Calls(QStringLiteral("org.freedesktop.DBus.Properties.Get")).size(), 1);
}

struct ScreenshotCase {
    const char* mode;
    int response;  // -1: none comes
};
// Gives gtest the mode text instead of raw bytes when it prints a failing parameter.
void PrintTo(const ScreenshotCase& c, std::ostream* os) { *os << c.mode; }

class StandInScreenshot : public StandIns, public ::testing::WithParamInterface<ScreenshotCase> {};

TEST_P(StandInScreenshot, AnswersAsTheModeSays) {
    // The colour and size set here are what the corner pixels and picture size are checked against
    // below.
    StandIn portal(bus, QStringLiteral("portal_standin"), kPortal, dir.path(),
                   {QStringLiteral("--png-dir"), dir.path(), QStringLiteral("--color"), QStringLiteral("2a7f3c"),
                    QStringLiteral("--size"), QStringLiteral("64x48"), QStringLiteral("--screenshot"),
                    QLatin1String(GetParam().mode)});
    ASSERT_TRUE(portal.up());
    Catcher responses(bus.connection(), QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    // An empty parent window string plus options; "interactive" false must appear in the call log
    // as Format writes it.
    const QDBusMessage r = Call(kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
                                {QString(), QVariantMap{{QStringLiteral("handle_token"), QStringLiteral("p1")},
                                                        {QStringLiteral("interactive"), false},
                                                        {QStringLiteral("modal"), false}}});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(r.arguments().value(0)).path(), RequestPath(QStringLiteral("p1")));
    if (GetParam().response < 0) {
        spin([] { return false; }, 1500);  // a while for an answer that must not come
        EXPECT_TRUE(responses.got.empty());
        return;
    }
    const QDBusMessage response = responses.Next(RequestPath(QStringLiteral("p1")));
    ASSERT_EQ(response.arguments().size(), 2);
    // Codes follow the portal: 0 success, 1 cancelled by the user, 2 ended another way.
    EXPECT_EQ(int(response.arguments().value(0).toUInt()), GetParam().response);
    const QString uri = Results(response).value(QStringLiteral("uri")).toString();
    // Only a successful answer carries a uri; cancel and fail must leave it out.
    if (GetParam().response != 0) {
        EXPECT_TRUE(uri.isEmpty());
        return;
    }
    const QImage picture(QUrl(uri).toLocalFile());
    ASSERT_EQ(picture.size(), QSize(64, 48)) << uri.toStdString();
    // Alpha is masked off; (0,0) and (63,47) are opposite corners of the 64x48 picture.
    EXPECT_EQ(picture.pixel(0, 0) & 0xffffffu, 0x2a7f3cu);
    EXPECT_EQ(picture.pixel(63, 47) & 0xffffffu, 0x2a7f3cu);
    const QStringList calls = portal.Calls(QStringLiteral("org.freedesktop.portal.Screenshot.Screenshot"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].contains(QStringLiteral("\"interactive\": false"))) << calls[0].toStdString();
}

// The name lambda makes each case's suffix its mode, such as ".../ok" or ".../silent".
INSTANTIATE_TEST_SUITE_P(Modes, StandInScreenshot,
                         ::testing::Values(ScreenshotCase{"ok", 0}, ScreenshotCase{"cancel", 1}, ScreenshotCase{"fail", 2},
                                           ScreenshotCase{"silent", -1}),
                         [](const auto& p) { return std::string(p.param.mode); });

TEST_F(StandIns, KWinWritesTheActiveWindowThroughThePipe) {
    // The file named by --picture is what the piped pixels are compared with at the end.
    const QString expected = dir.filePath(QStringLiteral("window.png"));
    StandIn kwin(bus, QStringLiteral("kwin_standin"), QStringLiteral("org.kde.KWin"), dir.path(),
                 {QStringLiteral("--picture"), expected, QStringLiteral("--size"), QStringLiteral("300x200"), QStringLiteral("--pad"),
                  QStringLiteral("8")});
    ASSERT_TRUE(kwin.up());
    const QString path = QStringLiteral("/org/kde/KWin/ScreenShot2");
    const QDBusMessage version = Call(QStringLiteral("org.kde.KWin"), path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("Get"), {QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("Version")});
    ASSERT_EQ(version.type(), QDBusMessage::ReplyMessage) << version.errorMessage().toStdString();
    // ScreenShot2 reports Version 2 through the standard Properties interface.
    EXPECT_EQ(qdbus_cast<QDBusVariant>(version.arguments().value(0)).variant().toUInt(), 2u);

    // Non-blocking at both ends, as a caller that must not hang on it may make it.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    const QDBusMessage r = Call(QStringLiteral("org.kde.KWin"), path, QStringLiteral("org.kde.KWin.ScreenShot2"),
                                QStringLiteral("CaptureActiveWindow"),
                                {QVariantMap{{QStringLiteral("include-cursor"), true}, {QStringLiteral("include-decoration"), true}},
                                 QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]))});
    close(fds[1]);
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    const QVariantMap results = qdbus_cast<QVariantMap>(r.arguments().value(0));
    EXPECT_EQ(results.value(QStringLiteral("type")).toString(), QStringLiteral("raw"));
    const uint w = results.value(QStringLiteral("width")).toUInt(), h = results.value(QStringLiteral("height")).toUInt();
    const uint stride = results.value(QStringLiteral("stride")).toUInt();
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 200u);
    // --pad 8 adds eight bytes to every row: 300 pixels times 4 bytes plus 8 is 1208.
    EXPECT_EQ(stride, 300u * 4 + 8);
    EXPECT_EQ(results.value(QStringLiteral("format")).toUInt(), uint(QImage::Format_ARGB32));
    QByteArray bytes;
    char buf[65536];
    // A positive count appends, EAGAIN waits 5 ms, and end of file (0) or any other error stops
    // the loop.
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) bytes.append(buf, n);
        else if (n < 0 && errno == EAGAIN) spin([] { return false; }, 5);  // the writer is behind
        else break;
    }
    close(fds[0]);
    // Every padded row must arrive: 1208 times 200 is 241600 bytes.
    ASSERT_EQ(bytes.size(), qsizetype(stride) * h);
    // This QImage wraps `bytes` without copying and skips each row's padding through the stride;
    // `bytes` outlives it in this scope.
    const QImage got(reinterpret_cast<const uchar*>(bytes.constData()), int(w), int(h), int(stride), QImage::Format_ARGB32);
    // Both sides go to RGB32 so only colour is compared, not alpha.
    EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), QImage(expected).convertToFormat(QImage::Format_RGB32));
    const QStringList calls = kwin.Calls(QStringLiteral("org.kde.KWin.ScreenShot2.CaptureActiveWindow"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].contains(QStringLiteral("\"include-cursor\": true"))) << calls[0].toStdString();
}

TEST_F(StandIns, TrayHostTakesItemsAndLogsEachNotificationsText) {
    StandIn host(bus, QStringLiteral("notifications_standin"), QStringLiteral("org.kde.StatusNotifierWatcher"), dir.path(), {});
    ASSERT_TRUE(host.up());
    EXPECT_TRUE(bus.Has(QStringLiteral("org.freedesktop.Notifications")));
    const QString watcher = QStringLiteral("/StatusNotifierWatcher");
    QDBusMessage r = Call(QStringLiteral("org.kde.StatusNotifierWatcher"), watcher, QStringLiteral("org.freedesktop.DBus.Properties"),
                          QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("IsStatusNotifierHostRegistered")});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    EXPECT_TRUE(qdbus_cast<QDBusVariant>(r.arguments().value(0)).variant().toBool());
    // An item registered by path alone is recorded under the caller's unique name, as the next
    // check expects, e.g. ":1.5/StatusNotifierItem".
    r = Call(QStringLiteral("org.kde.StatusNotifierWatcher"), watcher, QStringLiteral("org.kde.StatusNotifierWatcher"),
             QStringLiteral("RegisterStatusNotifierItem"), {QStringLiteral("/StatusNotifierItem")});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    r = Call(QStringLiteral("org.kde.StatusNotifierWatcher"), watcher, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisteredStatusNotifierItems")});
    EXPECT_EQ(qdbus_cast<QDBusVariant>(r.arguments().value(0)).variant().toStringList(),
              QStringList{bus.connection().baseService() + QStringLiteral("/StatusNotifierItem")});

    // Notify's arguments in order: app name, replaces id 0, empty icon, summary, body, no actions,
    // no hints, expire timeout -1.
    r = Call(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
             QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"),
             {QStringLiteral("app"), 0u, QString(), QStringLiteral("title"), QStringLiteral("本文です。"), QStringList(), QVariantMap(), -1});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    EXPECT_GT(r.arguments().value(0).toUInt(), 0u);
    const QStringList notes = host.Calls(QStringLiteral("org.freedesktop.Notifications.Notify"));
    ASSERT_EQ(notes.size(), 1);
    // The log shows the empty action list as [], the empty hints as {} and the timeout as plain
    // -1.
    EXPECT_TRUE(notes[0].contains(QStringLiteral("\"title\" \"本文です。\" [] {} -1"))) << notes[0].toStdString();
}

}  // namespace

#include "standins_test.moc"
