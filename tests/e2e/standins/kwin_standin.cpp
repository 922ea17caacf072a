// KWin's screenshot service for the tests, on their private session bus: org.kde.KWin.ScreenShot2
// on /org/kde/KWin/ScreenShot2 with its Version property and CaptureActiveWindow, which answers
// with the picture's size, stride and format and then writes the raw rows to the pipe it was
// given. The picture is a known pattern (three colours, so a wrong stride or row order shows); the
// same picture is saved as a PNG for the test to compare with. Logs every call.
//   kwin_standin --log FILE --picture PNG [--version N] [--size WxH] [--format 5|4] [--pad BYTES]
#include <QImage>
#include <QPainter>
#include <cerrno>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "standin.h"

namespace {

const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kIface = QStringLiteral("org.kde.KWin.ScreenShot2");

const QString kInterfaceXml = QStringLiteral(
    "<interface name=\"org.kde.KWin.ScreenShot2\">"
    "<property name=\"Version\" type=\"u\" access=\"read\"/>"
    "<method name=\"CaptureActiveWindow\">"
    "<arg name=\"options\" type=\"a{sv}\" direction=\"in\"/>"
    "<arg name=\"pipe\" type=\"h\" direction=\"in\"/>"
    "<arg name=\"results\" type=\"a{sv}\" direction=\"out\"/>"
    "</method></interface>\n");

// Writes everything, then closes: the reader takes the end of the pipe as the end of the picture.
// The caller may have made the pipe non-blocking: a full pipe is waited on, as KWin does.
void WriteAll(int fd, QByteArray bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{fd, POLLOUT, 0};
            if (::poll(&out, 1, 30000) <= 0) break;
            continue;
        }
        if (n <= 0) break;
        p += n;
        left -= n;
    }
    ::close(fd);
}

class KWin : public QDBusVirtualObject {
public:
    explicit KWin(const standin::Args& args)
        : log_(args.value(QStringLiteral("log"))),
          version_(args.value(QStringLiteral("version"), QStringLiteral("2")).toUInt()),
          format_(args.value(QStringLiteral("format"), QStringLiteral("5")).toUInt()),
          pad_(args.value(QStringLiteral("pad"), QStringLiteral("0")).toInt()) {
        const QStringList size = args.value(QStringLiteral("size"), QStringLiteral("300x200")).split(QLatin1Char('x'));
        picture_ = QImage(size.value(0).toInt(), size.value(1).toInt(), QImage::Format(format_));
        if (picture_.isNull() || pad_ < 0 || (format_ != QImage::Format_ARGB32 && format_ != QImage::Format_RGB32))
            standin::Die(QStringLiteral("bad arguments"));
        picture_.fill(QColor(0xc8, 0x1e, 0x28));
        QPainter p(&picture_);
        p.fillRect(picture_.width() / 2, 0, picture_.width() - picture_.width() / 2, picture_.height(), QColor(0x1e, 0x28, 0xc8));
        p.fillRect(0, 0, picture_.width(), picture_.height() / 10, QColor(0xf0, 0xe0, 0x10));
        p.end();
        const QString file = args.value(QStringLiteral("picture"));
        if (file.isEmpty() || !picture_.save(file, "PNG")) standin::Die(QStringLiteral("cannot write the picture ") + file);
    }

    QString introspect(const QString& path) const override { return standin::IntrospectionOf(path, kPath, kInterfaceXml); }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        log_.Call(m);
        const QVariantList in = m.arguments();
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) {
            bus.send(m.createReply(introspect(m.path())));
        } else if (m.path() == kPath && m.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
                   in.value(0).toString() == kIface &&
                   (m.member() == QLatin1String("GetAll") || in.value(1).toString() == QLatin1String("Version"))) {
            if (m.member() == QLatin1String("GetAll"))
                bus.send(m.createReply(QVariantMap{{QStringLiteral("Version"), version_}}));
            else
                bus.send(m.createReply(QVariant::fromValue(QDBusVariant(version_))));
        } else if (m.path() == kPath && m.interface() == kIface && m.member() == QLatin1String("CaptureActiveWindow")) {
            const int fd = ::dup(qdbus_cast<QDBusUnixFileDescriptor>(in.value(1)).fileDescriptor());
            if (fd < 0) {
                bus.send(m.createErrorReply(QStringLiteral("org.kde.KWin.ScreenShot2.Error.FileDescriptor"), QStringLiteral("bad pipe")));
                return true;
            }
            const uint stride = uint(picture_.bytesPerLine() + pad_);
            bus.send(m.createReply(QVariantMap{{QStringLiteral("type"), QStringLiteral("raw")},
                                               {QStringLiteral("width"), uint(picture_.width())},
                                               {QStringLiteral("height"), uint(picture_.height())},
                                               {QStringLiteral("stride"), stride},
                                               {QStringLiteral("format"), format_}}));
            QByteArray rows;
            for (int y = 0; y < picture_.height(); ++y) {
                rows.append(reinterpret_cast<const char*>(picture_.constScanLine(y)), picture_.bytesPerLine());
                rows.append(QByteArray(pad_, '\0'));
            }
            // After the answer and on a thread of its own: a picture larger than the pipe's buffer
            // only drains once the caller has the answer and reads.
            std::thread(WriteAll, fd, rows).detach();
        } else {
            bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("no such method here")));
        }
        return true;
    }

private:
    standin::CallLog log_;
    uint version_;
    uint format_;
    int pad_;
    QImage picture_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const standin::Args args(app.arguments());
    KWin kwin(args);
    standin::Serve(QStringLiteral("org.kde.KWin"), &kwin);
    return app.exec();
}
