// A desktop portal for the tests, on their private session bus: GlobalShortcuts (sessions,
// bound shortcuts, Activated sent when the test asks) and Screenshot (a PNG of a known colour, or
// a cancel, a failure or silence, as the test sets). Answers as the interfaces in
// xdg-desktop-portal-dev describe them and logs every call.
//   portal_standin --log FILE --png-dir DIR [--screenshot ok|cancel|fail|silent]
//                  [--color RRGGBB] [--size WxH] [--no-shortcuts] [--no-screenshot]
// The test steers it through org.vemaris.StandIn on /StandIn: Activate(s id) sends Activated for
// the last session made, SetScreenshot(s mode) changes the answer.
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QTimer>
#include <functional>

#include "standin.h"

namespace {

// A shortcut as the GlobalShortcuts interface passes it: an id with a map of properties.
struct Shortcut {
    QString id;
    QVariantMap properties;
};
using ShortcutList = QList<Shortcut>;

// Writes the struct as (sa{sv}). The field order must match operator>> below, or the arrays sent
// in BindShortcuts and in responses will not decode.
QDBusArgument& operator<<(QDBusArgument& a, const Shortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Shortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}

}  // namespace

// Lets Shortcut go into a QVariant. main also registers it and the list type with D-Bus before any
// message is handled.
Q_DECLARE_METATYPE(Shortcut)

namespace {

// Request and session object paths are built beneath this path.
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kControlPath = QStringLiteral("/StandIn");
const QString kShortcutsIface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kScreenshotIface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestIface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionIface = QStringLiteral("org.freedesktop.portal.Session");
const QString kPropertiesIface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kControlIface = QStringLiteral("org.vemaris.StandIn");

// The <interface> element of an interface file of xdg-desktop-portal-dev.
QString InterfaceXml(const QString& name) {
    QFile f(QStringLiteral("/usr/share/dbus-1/interfaces/") + name + QStringLiteral(".xml"));
    if (!f.open(QIODevice::ReadOnly)) standin::Die(QStringLiteral("no interface file for ") + name + QStringLiteral(" (xdg-desktop-portal-dev)"));
    const QString text = QString::fromUtf8(f.readAll());
    // Takes the text from the first "<interface" up to the end of the last "</interface>" (twelve
    // characters), which drops the doctype and the <node> wrapper so several files can be joined
    // into one introspection.
    const qsizetype from = text.indexOf(QStringLiteral("<interface"));
    const qsizetype to = text.lastIndexOf(QStringLiteral("</interface>"));
    if (from < 0 || to < from) standin::Die(QStringLiteral("no interface in the file of ") + name);
    return text.mid(from, to + 12 - from) + QLatin1Char('\n');
}

// The portal and its test control. Several members share state: session_ and sessionOwner_ come
// from CreateSession, and BindShortcuts, ListShortcuts and Activate depend on them. bound_ holds
// the latest binding, and mode_ selects how the next Screenshot is answered.
class Portal : public QDBusVirtualObject {
public:
    explicit Portal(const standin::Args& args)
        : log_(args.value(QStringLiteral("log"))),
          pngDir_(args.value(QStringLiteral("png-dir"))),
          mode_(args.value(QStringLiteral("screenshot"), QStringLiteral("ok"))),
          color_(QColor(QLatin1Char('#') + args.value(QStringLiteral("color"), QStringLiteral("2a7f3c")))),
          shortcuts_(!args.has(QStringLiteral("no-shortcuts"))),
          screenshot_(!args.has(QStringLiteral("no-screenshot"))) {
        // "640x480" gives 640 by 480. A value with a missing or non-numeric part gives 0, so size_
        // is empty and the process stops.
        const QStringList size = args.value(QStringLiteral("size"), QStringLiteral("640x480")).split(QLatin1Char('x'));
        size_ = QSize(size.value(0).toInt(), size.value(1).toInt());
        if (pngDir_.isEmpty() || !color_.isValid() || size_.isEmpty()) standin::Die(QStringLiteral("bad arguments"));
        // An interface disabled by --no-shortcuts or --no-screenshot is left out of introspection,
        // out of Properties and out of dispatch.
        if (shortcuts_) interfacesXml_ += InterfaceXml(kShortcutsIface);
        if (screenshot_) interfacesXml_ += InterfaceXml(kScreenshotIface);
    }

    QString introspect(const QString& path) const override {
        // The control path gets its own small interface, separate from the portal's.
        if (path == kControlPath)
            return standin::IntrospectionOf(path, kControlPath,
                                            QStringLiteral("<interface name=\"org.vemaris.StandIn\">"
                                                           "<method name=\"Activate\"><arg type=\"s\" direction=\"in\"/></method>"
                                                           "<method name=\"SetScreenshot\"><arg type=\"s\" direction=\"in\"/></method>"
                                                           "</interface>\n"));
        return standin::IntrospectionOf(path, kPortalPath, interfacesXml_);
    }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        log_.Call(m);
        const QString iface = m.interface(), member = m.member();
        const QVariantList in = m.arguments();
        // Both helpers return true, so each branch can send its answer and return in one
        // statement.
        auto reply = [&](const QVariantList& out) {
            bus.send(m.createReply(out));
            return true;
        };
        auto error = [&](const QString& name, const QString& text) {
            bus.send(m.createErrorReply(name, text));
            return true;
        };
        if (iface == QLatin1String("org.freedesktop.DBus.Introspectable"))
            return reply({introspect(m.path())});
        // An interface that is unknown or disabled gives an empty map: GetAll answers with {} and
        // Get fails.
        if (m.path() == kPortalPath && iface == kPropertiesIface) {
            const QVariantMap props = Properties(in.value(0).toString());
            if (member == QLatin1String("GetAll")) return reply({props});
            if (member == QLatin1String("Get") && props.contains(in.value(1).toString()))
                return reply({QVariant::fromValue(QDBusVariant(props.value(in.value(1).toString())))});
            // Reached by Get for a missing property and by any other Properties member.
            return error(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), QStringLiteral("no such property"));
        }
        // When an interface is disabled, its calls drop through to UnknownMethod at the end.
        if (m.path() == kPortalPath && shortcuts_ && iface == kShortcutsIface) return ShortcutCall(m, bus);
        if (m.path() == kPortalPath && screenshot_ && iface == kScreenshotIface && member == QLatin1String("Screenshot"))
            return Screenshot(m, bus);
        // Close is accepted on any path. No request or session is tracked, and session_ stays set.
        if ((iface == kRequestIface || iface == kSessionIface) && member == QLatin1String("Close")) return reply({});
        if (m.path() == kControlPath && iface == kControlIface) {
            if (member == QLatin1String("SetScreenshot")) {
                // Only the next Screenshot is affected. Any mode other than silent, cancel or fail
                // is answered like ok.
                mode_ = in.value(0).toString();
                return reply({});
            }
            if (member == QLatin1String("Activate")) {
                // Activate needs a CreateSession first; only the last session made can be
                // activated.
                if (session_.isEmpty()) return error(QStringLiteral("org.vemaris.StandIn.NoSession"), QStringLiteral("no session was made"));
                // To the session's owner alone, as the portal sends it.
                QDBusMessage s = QDBusMessage::createTargetedSignal(sessionOwner_, kPortalPath, kShortcutsIface,
                                                                   QStringLiteral("Activated"));
                // The arguments are the session handle, the shortcut id given by the test, a
                // timestamp in milliseconds and empty options.
                s << QVariant::fromValue(QDBusObjectPath(session_)) << in.value(0).toString()
                  << QVariant::fromValue(qulonglong(QDateTime::currentMSecsSinceEpoch())) << QVariantMap();
                bus.send(s);
                return reply({});
            }
        }
        return error(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("no such method here"));
    }

private:
    // GlobalShortcuts reports version 1 and Screenshot reports version 2, each only while it is
    // enabled.
    QVariantMap Properties(const QString& iface) const {
        if (iface == kShortcutsIface && shortcuts_) return {{QStringLiteral("version"), 1u}};
        if (iface == kScreenshotIface && screenshot_) return {{QStringLiteral("version"), 2u}};
        return {};
    }

    // Answers with the request's path now and its Response a little later, as a portal does
    // once the user (or the backend) has decided.
    QString Request(const QDBusMessage& m, const QDBusConnection& bus, const QVariantMap& options,
                    std::function<void(QDBusMessage&)> response) {
        // The default argument is evaluated even when handle_token is given, so counter_ rises on
        // every request. With no tokens, CreateSession makes session "s1" and then request "t2".
        const QString token = options.value(QStringLiteral("handle_token"), QStringLiteral("t%1").arg(++counter_)).toString();
        const QString path = kPortalPath + QStringLiteral("/request/") + standin::SenderPart(m.service()) + QLatin1Char('/') + token;
        // The request path goes back in the method reply before Response is sent, so the caller
        // can know the path first.
        bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        // A null response means Response is never sent; this is the silent mode.
        if (response) {
            // Response follows 100 ms later. The captured connection is const, so a copy of it
            // does the sending.
            QTimer::singleShot(100, [bus, path, response] {
                QDBusMessage s = QDBusMessage::createSignal(path, kRequestIface, QStringLiteral("Response"));
                response(s);
                QDBusConnection(bus).send(s);
            });
        }
        return path;
    }

    bool ShortcutCall(const QDBusMessage& m, const QDBusConnection& bus) {
        const QVariantList in = m.arguments();
        const QString member = m.member();
        // For CreateSession, options is the first argument. The session path is built like a
        // request path, under /session/.
        if (member == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(in.value(0));
            const QString token = options.value(QStringLiteral("session_handle_token"), QStringLiteral("s%1").arg(++counter_)).toString();
            const QString session = kPortalPath + QStringLiteral("/session/") + standin::SenderPart(m.service()) + QLatin1Char('/') + token;
            // Only one session is remembered; a later CreateSession makes earlier handles invalid
            // here.
            session_ = session;
            sessionOwner_ = m.service();
            Request(m, bus, options, [session](QDBusMessage& s) {
                s << 0u << QVariantMap{{QStringLiteral("session_handle"), session}};
            });
            return true;
        }
        // Every other GlobalShortcuts method takes the session handle first, and it must equal the
        // last session made.
        const QString session = qdbus_cast<QDBusObjectPath>(in.value(0)).path();
        if (session != session_) {
            bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.InvalidArgument"),
                                        QStringLiteral("no such session: ") + session));
            return true;
        }
        if (member == QLatin1String("BindShortcuts")) {
            // Each bind replaces the whole list. The result keeps the description and reports
            // preferred_trigger back as trigger_description.
            bound_.clear();
            for (const Shortcut& s : qdbus_cast<ShortcutList>(in.value(1))) {
                bound_.push_back({s.id, {{QStringLiteral("description"), s.properties.value(QStringLiteral("description"))},
                                         {QStringLiteral("trigger_description"),
                                          s.properties.value(QStringLiteral("preferred_trigger"))}}});
            }
            // Captured by value, so the delayed Response carries the list as it was at this call.
            const ShortcutList bound = bound_;
            // For BindShortcuts the arguments are session, shortcuts, parent window and options,
            // so options is at index 3.
            Request(m, bus, qdbus_cast<QVariantMap>(in.value(3)), [bound](QDBusMessage& s) {
                s << 0u << QVariantMap{{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}};
            });
            return true;
        }
        if (member == QLatin1String("ListShortcuts")) {
            const ShortcutList bound = bound_;
            // For ListShortcuts the arguments are session and options, so options is at index 1.
            Request(m, bus, qdbus_cast<QVariantMap>(in.value(1)), [bound](QDBusMessage& s) {
                s << 0u << QVariantMap{{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}};
            });
            return true;
        }
        // Any other GlobalShortcuts member, after its session has been checked.
        bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("no such method here")));
        return true;
    }

    bool Screenshot(const QDBusMessage& m, const QDBusConnection& bus) {
        // Screenshot takes a parent window and options, so options is at index 1.
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().value(1));
        if (mode_ == QLatin1String("silent")) {
            Request(m, bus, options, nullptr);
            return true;
        }
        if (mode_ == QLatin1String("cancel") || mode_ == QLatin1String("fail")) {
            // Response code 1 means cancelled by the user and 2 means another failure; the results
            // are empty.
            const uint code = mode_ == QLatin1String("cancel") ? 1u : 2u;
            Request(m, bus, options, [code](QDBusMessage& s) { s << code << QVariantMap(); });
            return true;
        }
        // A new file each time, as the portal's backends make them.
        const QString file = pngDir_ + QStringLiteral("/screenshot-%1.png").arg(++pictures_);
        QImage picture(size_, QImage::Format_RGB32);
        picture.fill(color_);
        if (!picture.save(file, "PNG")) standin::Die(QStringLiteral("cannot write ") + file);
        // The written file is also logged, so a test can match it against the uri it was given.
        log_.Line(QStringLiteral("wrote ") + file);
        Request(m, bus, options, [file](QDBusMessage& s) {
            s << 0u << QVariantMap{{QStringLiteral("uri"), QStringLiteral("file://") + file}};
        });
        return true;
    }

    // The fields from size_ through screenshot_ are fixed once construction ends. mode_ changes
    // through SetScreenshot, and the fields after interfacesXml_ change as calls arrive.
    standin::CallLog log_;
    QString pngDir_;
    QString mode_;
    QColor color_;
    QSize size_;
    bool shortcuts_;
    bool screenshot_;
    QString interfacesXml_;
    QString session_;
    QString sessionOwner_;
    ShortcutList bound_;
    // Shared by generated request tokens and session tokens.
    int counter_ = 0;
    int pictures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must run before the first message, because shortcut lists are marshalled as a(sa{sv})
    // through these operators.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<ShortcutList>();
    const standin::Args args(app.arguments());
    Portal portal(args);
    standin::Serve(QStringLiteral("org.freedesktop.portal.Desktop"), &portal);
    return app.exec();
}
