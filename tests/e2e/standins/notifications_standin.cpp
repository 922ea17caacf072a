// A tray host and notification server for the tests, on their private session bus: it owns
// org.kde.StatusNotifierWatcher (so Qt shows the tray icon as a status notifier item and its
// balloons as notifications) and org.freedesktop.Notifications, whose Notify calls it logs with
// their texts, so a test can read what the program said. Logs every call.
//   notifications_standin --log FILE
#include "standin.h"

namespace {

// The watcher answers on this path only; messages for any other path fall through to the error
// reply below, except introspection.
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherIface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotifyIface = QStringLiteral("org.freedesktop.Notifications");

// Introspection text for the watcher: two registration methods, three read-only properties and the
// signal that handleMessage sends when an item registers.
const QString kWatcherXml = QStringLiteral(
    "<interface name=\"org.kde.StatusNotifierWatcher\">"
    "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
    "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
    "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
    "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
    "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
    "<signal name=\"StatusNotifierItemRegistered\"><arg type=\"s\"/></signal>"
    "</interface>\n");
// Introspection text for the notification server; its argument types match the replies built in
// handleMessage, such as one uint from Notify and four strings from GetServerInformation.
const QString kNotifyXml = QStringLiteral(
    "<interface name=\"org.freedesktop.Notifications\">"
    "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
    "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
    "<arg type=\"u\" direction=\"out\"/></method>"
    "<method name=\"CloseNotification\"><arg type=\"u\" direction=\"in\"/></method>"
    "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
    "<method name=\"GetServerInformation\"><arg type=\"s\" direction=\"out\"/><arg type=\"s\" direction=\"out\"/>"
    "<arg type=\"s\" direction=\"out\"/><arg type=\"s\" direction=\"out\"/></method>"
    "</interface>\n");

// Serves both the watcher and the notification interfaces from one object. Each message gets
// exactly one reply, sent at the end of handleMessage, and any branch that leaves the reply unset
// ends as UnknownMethod. The registered items are the only state kept between calls.
class Host : public QDBusVirtualObject {
public:
    explicit Host(const standin::Args& args) : log_(args.value(QStringLiteral("log"))) {}

    QString introspect(const QString& path) const override {
        // Paths that start with the first twelve characters of kNotifyPath ("/org/freedes") are
        // described against the notification path; every other path, the root included, is
        // described against the watcher's.
        if (path.startsWith(kNotifyPath.left(12))) return standin::IntrospectionOf(path, kNotifyPath, kNotifyXml);
        return standin::IntrospectionOf(path, kWatcherPath, kWatcherXml);
    }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        // Every message is logged before it is answered, even introspection and unknown ones, so
        // the log is the test's record of what the program sent, Notify texts included.
        log_.Call(m);
        const QString iface = m.interface(), member = m.member();
        const QVariantList in = m.arguments();
        QDBusMessage reply;
        if (iface == QLatin1String("org.freedesktop.DBus.Introspectable")) {
            reply = m.createReply(introspect(m.path()));
        } else if (m.path() == kWatcherPath && iface == QLatin1String("org.freedesktop.DBus.Properties")) {
            // Built on each call so that RegisteredStatusNotifierItems lists the items registered
            // so far.
            const QVariantMap props{{QStringLiteral("RegisteredStatusNotifierItems"), items_},
                                    {QStringLiteral("IsStatusNotifierHostRegistered"), true},
                                    {QStringLiteral("ProtocolVersion"), 0}};
            // Any other member whose second argument names one of these properties gets that
            // property's value; an unknown name leaves the reply unset.
            if (member == QLatin1String("GetAll")) reply = m.createReply(QVariant(props));
            else if (props.contains(in.value(1).toString()))
                reply = m.createReply(QVariant::fromValue(QDBusVariant(props.value(in.value(1).toString()))));
        } else if (m.path() == kWatcherPath && iface == kWatcherIface) {
            if (member == QLatin1String("RegisterStatusNotifierItem")) {
                QString item = in.value(0).toString();
                // An object path is turned into a service-and-path string using the sender's
                // unique name; for example ":1.42" sending "/StatusNotifierItem" is stored as
                // ":1.42/StatusNotifierItem".
                if (item.startsWith(QLatin1Char('/'))) item = m.service() + item;
                // Nothing is deduplicated: an item that registers twice is listed twice.
                items_ << item;
                bus.send(QDBusMessage::createSignal(kWatcherPath, kWatcherIface, QStringLiteral("StatusNotifierItemRegistered")) << item);
            }
            // RegisterStatusNotifierHost, and any other member of the watcher interface, gets an
            // empty reply.
            reply = m.createReply();
        } else if (m.path() == kNotifyPath && iface == kNotifyIface) {
            // Ids count up from 1 across the whole run: the first Notify gets 1, the second gets
            // 2. Nothing of the notification is kept here; its texts are only in the log.
            if (member == QLatin1String("Notify")) reply = m.createReply(uint(++notes_));
            else if (member == QLatin1String("GetCapabilities"))
                reply = m.createReply(QStringList{QStringLiteral("body"), QStringLiteral("actions")});
            else if (member == QLatin1String("GetServerInformation"))
                reply = m.createReply(QVariantList{QStringLiteral("notifications_standin"), QStringLiteral("vemaris tests"),
                                                   QStringLiteral("1"), QStringLiteral("1.2")});
            else if (member == QLatin1String("CloseNotification")) reply = m.createReply();
        }
        // The shared fallback for every branch above that did not set a reply.
        if (reply.type() == QDBusMessage::InvalidMessage)
            reply = m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("no such method here"));
        bus.send(reply);
        return true;
    }

private:
    standin::CallLog log_;
    QStringList items_;
    int notes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const standin::Args args(app.arguments());
    Host host(args);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The notification name is claimed first, and a failure ends the process.
    if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        standin::Die(QStringLiteral("cannot own org.freedesktop.Notifications"));
    // The watcher's name last: it is the one the test waits for.
    standin::Serve(QStringLiteral("org.kde.StatusNotifierWatcher"), &host);
    return app.exec();
}
