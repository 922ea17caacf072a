#pragma once
// A private session bus with the stand-in desktop services on it (tests/e2e/standins): the
// portal (GlobalShortcuts, Screenshot) and KWin's screenshot service, each logging its calls to a
// file of the test's. Nothing here skips: a bus or a service that does not come up fails the test.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "../desktop_test_support.h"

namespace vemaris::test {

class PrivateBus {
public:
    // Starts the bus (once the application exists); false when it did not start.
    bool Start() {
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!dir_.isValid() || !f.open(QIODevice::WriteOnly)) return false;
        // A session bus of the test's alone: its own socket, no activation, anyone may own a name.
        f.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                    .arg(dir_.path())
                    .toUtf8());
        f.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"), QStringLiteral("--config-file=") + config});
        if (!daemon_.waitForStarted(5000)) return false;
        spin([&] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; }, 10000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty()) return false;
        name_ = QStringLiteral("private-bus-%1").arg(daemon_.processId());
        connection_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, name_));
        return connection_->isConnected();
    }
    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus() {
        connection_.reset();
        if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    const QString& address() const { return address_; }
    QDBusConnection& connection() { return *connection_; }
    bool Has(const QString& name) { return connection_->interface()->isServiceRegistered(name); }
    // The environment that puts a program on this bus.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        return env;
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString name_;
    std::unique_ptr<QDBusConnection> connection_;
};

// One stand-in service on the bus, stopped with the test.
class StandIn {
public:
    // Starts tests/<program> with `args` plus "--log <file of its own>" and waits for `busName`.
    StandIn(PrivateBus& bus, const QString& program, const QString& busName, const QString& folder, QStringList args)
        : log_(QDir(folder).filePath(program + QStringLiteral(".log"))) {
        QFile::remove(log_);
        process_.setProcessEnvironment(bus.Environment());
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral(VEMARIS_STANDIN_DIR "/") + program, args << QStringLiteral("--log") << log_);
        up_ = process_.waitForStarted(5000) &&
              spin([&] { return bus.Has(busName) || process_.state() == QProcess::NotRunning; }, 10000) && bus.Has(busName);
    }
    ~StandIn() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }
    bool up() const { return up_; }
    // The calls so far, one a line.
    QStringList Calls() const {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The calls whose line starts with `what` ("org.freedesktop.portal.GlobalShortcuts.BindShortcuts").
    QStringList Calls(const QString& what) const {
        QStringList out;
        for (const QString& line : Calls())
            if (line.startsWith(what + QLatin1Char(' '))) out << line;
        return out;
    }

private:
    QString log_;
    QProcess process_;
    bool up_ = false;
};

}  // namespace vemaris::test
