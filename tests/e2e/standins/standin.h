#pragma once
// What the tests' stand-in desktop services share: the command line, the call log (one line per
// call with its arguments, so a test can read the conversation back), and the D-Bus plumbing of a
// service that answers every path itself.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace standin {

[[noreturn]] inline void Die(const QString& why) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(why));
    std::exit(1);
}

// "--name value" pairs and "--flag"s.
class Args {
public:
    explicit Args(const QStringList& args) : args_(args) {}
    QString value(const QString& name, const QString& fallback = {}) const {
        const qsizetype i = args_.indexOf(QStringLiteral("--") + name);
        return i >= 0 && i + 1 < args_.size() ? args_[i + 1] : fallback;
    }
    bool has(const QString& name) const { return args_.contains(QStringLiteral("--") + name); }

private:
    QStringList args_;
};

// A D-Bus value as text: strings quoted, variants unwrapped, {"key": value}, [items], (fields).
QString Format(const QVariant& v);

inline QString Format(const QDBusArgument& a) {
    QStringList items;
    switch (a.currentType()) {
    case QDBusArgument::BasicType:
        return Format(a.asVariant());
    case QDBusArgument::VariantType: {
        QDBusVariant inner;
        a >> inner;
        return Format(inner.variant());
    }
    case QDBusArgument::ArrayType:
        a.beginArray();
        while (!a.atEnd()) items << Format(a);
        a.endArray();
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    case QDBusArgument::StructureType:
        a.beginStructure();
        while (!a.atEnd()) items << Format(a);
        a.endStructure();
        return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    case QDBusArgument::MapType:
        a.beginMap();
        while (!a.atEnd()) {
            a.beginMapEntry();
            const QString key = Format(a);
            items << key + QStringLiteral(": ") + Format(a);
            a.endMapEntry();
        }
        a.endMap();
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    default:
        return QStringLiteral("?");
    }
}

inline QString Format(const QVariant& v) {
    const int type = v.userType();
    if (type == qMetaTypeId<QDBusArgument>()) return Format(v.value<QDBusArgument>());
    if (type == qMetaTypeId<QDBusVariant>()) return Format(v.value<QDBusVariant>().variant());
    if (type == qMetaTypeId<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
    if (type == qMetaTypeId<QDBusUnixFileDescriptor>()) return QStringLiteral("fd");
    if (type == QMetaType::QString) return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    if (type == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (type == QMetaType::QStringList) {
        QStringList items;
        for (const QString& s : v.toStringList()) items << QLatin1Char('"') + s + QLatin1Char('"');
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (type == QMetaType::QVariantMap) {
        QStringList items;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            items << QLatin1Char('"') + it.key() + QStringLiteral("\": ") + Format(it.value());
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return v.toString();
}

// Appends one line per call to the file the test names; written through at once, so the test
// can read it while the service runs.
class CallLog {
public:
    explicit CallLog(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) Die(QStringLiteral("cannot write the log ") + path);
    }
    void Call(const QDBusMessage& m) {
        QStringList args;
        for (const QVariant& a : m.arguments()) args << Format(a);
        Line(m.interface() + QLatin1Char('.') + m.member() + QLatin1Char(' ') + m.path() + QLatin1Char(' ') +
             args.join(QLatin1Char(' ')));
    }
    void Line(const QString& text) {
        file_.write(text.toUtf8() + '\n');
        file_.flush();
    }

private:
    QFile file_;
};

// The unique name's part of a portal's request and session paths: ":1.42" -> "1_42".
inline QString SenderPart(const QString& sender) {
    QString s = sender.mid(sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    return s.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// The interfaces of one object, as introspection XML, and the nodes above it.
inline QString IntrospectionOf(const QString& path, const QString& objectPath, const QString& interfacesXml) {
    QString xml = QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
                                 "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n");
    if (path == objectPath) {
        xml += QStringLiteral(
            "<interface name=\"org.freedesktop.DBus.Introspectable\"><method name=\"Introspect\">"
            "<arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method></interface>\n"
            "<interface name=\"org.freedesktop.DBus.Properties\">"
            "<method name=\"Get\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"property_name\" type=\"s\" direction=\"in\"/><arg name=\"value\" type=\"v\" direction=\"out\"/></method>"
            "<method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"props\" type=\"a{sv}\" direction=\"out\"/></method></interface>\n");
        xml += interfacesXml;
    } else {
        const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
        if (objectPath.startsWith(prefix))
            xml += QStringLiteral("<node name=\"%1\"/>\n").arg(objectPath.mid(prefix.size()).section(QLatin1Char('/'), 0, 0));
    }
    return xml + QStringLiteral("</node>\n");
}

// Owns `name` on the session bus (the test's private one) with `object` answering every path.
inline void Serve(const QString& name, QDBusVirtualObject* object) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) Die(QStringLiteral("no session bus"));
    if (!bus.registerVirtualObject(QStringLiteral("/"), object, QDBusConnection::SubPath))
        Die(QStringLiteral("cannot serve the objects: ") + bus.lastError().message());
    // Registered last: a test waits for the name, so everything answers once it appears.
    if (!bus.registerService(name)) Die(QStringLiteral("cannot own ") + name + QStringLiteral(": ") + bus.lastError().message());
}

}  // namespace standin
