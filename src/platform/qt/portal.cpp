/*
 * Talks to desktop services over the session D-Bus for a Wayland session: whole-screen pictures
 * from the portal's Screenshot call, the active window from KWin's ScreenShot2 through a pipe, and
 * global shortcuts from the portal's GlobalShortcuts. Portal calls answer in two steps, a reply
 * naming a request object and later that object's Response signal, so PortalRequest subscribes to
 * the expected path before each call and moves to the path the reply names. PortalScreen's grabs
 * block in a local event loop that skips user input until the answer comes or kPortalTimeoutMs
 * passes, and they record in refusal_ why a picture is missing. PortalShortcuts never blocks:
 * start(), the version check, CreateSession and BindShortcuts chain through reply callbacks, and
 * unavailable() is emitted at most once.
 */
#include "platform/qt/portal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace {
// The a(sa{sv}) element of BindShortcuts.
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};
}  // namespace
// Lets QVariant hold a ShortcutEntry, which the D-Bus metatype registration in PortalShortcuts
// needs.
Q_DECLARE_METATYPE(ShortcutEntry)

namespace {
// Writes the entry as one D-Bus structure (s, a{sv}), the element type BindShortcuts takes in its
// array.
QDBusArgument& operator<<(QDBusArgument& arg, const ShortcutEntry& e) {
    arg.beginStructure();
    arg << e.id << e.properties;
    arg.endStructure();
    return arg;
}
// Reads the same structure back; the pair is what qDBusRegisterMetaType uses for
// QList<ShortcutEntry>.
const QDBusArgument& operator>>(const QDBusArgument& arg, ShortcutEntry& e) {
    arg.beginStructure();
    arg >> e.id >> e.properties;
    arg.endStructure();
    return arg;
}
}  // namespace

namespace vemaris::platform::qt {
namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kScreenshotInterface = "org.freedesktop.portal.Screenshot";
constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
// KWin's own screenshot service, used only for the active window and only when its Version
// property is 2 or more.
constexpr const char* kKWinService = "org.kde.KWin";
constexpr const char* kKWinPath = "/org/kde/KWin/ScreenShot2";
constexpr const char* kKWinInterface = "org.kde.KWin.ScreenShot2";

// The request object a call with `token` gets: named after the caller's unique bus name.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    // Unique names look like ":1.42"; dropping the colon and turning dots into underscores gives
    // "1_42", so the path is kPortalPath + "/request/1_42/" + token, the object the portal creates
    // for the request.
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(QLatin1String(kPortalPath), sender, token);
}

// Errors that mean nobody offers the call, as opposed to one that failed.
bool MeansAbsent(const QDBusError& e) {
    switch (e.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownProperty:
    case QDBusError::Disconnected:
        return true;
    default:
        return false;
    }
}

// Why a call that ended in `e` gave no picture.
GrabRefusal RefusalOf(const QDBusError& e) {
    // Disconnected counts as absent, NoReply (the call timed out) as no answer, and every other
    // error as a failure.
    if (MeansAbsent(e)) return GrabRefusal::Unavailable;
    return e.type() == QDBusError::NoReply ? GrabRefusal::NoAnswer : GrabRefusal::Failed;
}

// Reads a property with a short wait; an invalid variant when it cannot be had.
QVariant ReadProperty(QDBusConnection& bus, const char* service, const char* path, const char* interface,
                      const char* name, int timeoutMs) {
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QLatin1String(interface) << QLatin1String(name);
    // Blocks this thread for at most timeoutMs; error replies, timeouts and replies without
    // arguments all end in the invalid variant.
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // The value comes wrapped in a D-Bus variant and is unwrapped here.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// Copies the overlap of `image` (placed at the screen's origin) and `area` into a picture of
// the area's size; the rest stays black.
Picture CutFrom(const QImage& image, const Rect& area) {
    // Starts black and the size of the area; only rows and columns inside both the area and the
    // image are copied. Example: an area from left -10 to right 110 on a 100-wide image copies
    // image columns 0..99 to picture columns 10..109.
    Picture out(area.width(), area.height());
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.right, image.width()), bottom = std::min(area.bottom, image.height());
    for (int y = top; y < bottom; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        // The mask clears the top, unused byte of each RGB32 pixel before it is stored.
        for (int x = left; x < right; ++x) out.setPixel(x - area.left, y - area.top, src[x] & 0xffffffu);
    }
    return out;
}

// The compositor pictures its outputs in their own pixels: at an output scale above 1 that is
// more than XWayland's, where every area here is counted. Such a picture is brought to the
// layout's size; one of any other shape is left as it came.
QImage InLayoutPixels(const QImage& image, const std::vector<Rect>& monitors) {
    // The layout's extent is the largest right and bottom edge of any monitor, counted from the
    // origin.
    int width = 0, height = 0;
    for (const Rect& m : monitors) {
        width = std::max(width, m.right);
        height = std::max(height, m.bottom);
    }
    // Left alone when there is no layout or when the image is not larger than it in both
    // directions, e.g. a 1920x1080 picture of a 1920x1080 layout.
    if (width <= 0 || height <= 0 || image.width() <= width || image.height() <= height) return image;
    const double fx = static_cast<double>(image.width()) / width, fy = static_cast<double>(image.height()) / height;
    // Both directions must be scaled alike within 2% of the larger factor: 3840x2160 over
    // 1920x1080 gives 2.0 and 2.0 and is scaled down; 3840x2052 gives 2.0 and 1.9, a gap of 0.1
    // above 0.04, and is kept as it is.
    if (std::abs(fx - fy) > 0.02 * std::max(fx, fy)) return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The whole image as a picture: CutFrom with an area equal to the image.
Picture WholeOf(const QImage& image) {
    return CutFrom(image, Rect{0, 0, image.width(), image.height()});
}

}  // namespace

// ---- requests

PortalRequest::PortalRequest(QDBusConnection bus, const QString& token, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), path_(RequestPath(bus_, token)) {
    listen(path_, true);
}

// Unsubscribes from whatever path is current; a Response arriving after destruction reaches
// nobody, so the object must live through the wait.
PortalRequest::~PortalRequest() { listen(path_, false); }

void PortalRequest::follow(const QDBusObjectPath& path) {
    // An empty path or the one already followed changes nothing; otherwise the old subscription is
    // dropped before the new one is made, so only one path is heard at a time.
    if (path.path().isEmpty() || path.path() == path_) return;
    listen(path_, false);
    path_ = path.path();
    listen(path_, true);
}

QString PortalRequest::nextToken() {
    // The counter is shared by every caller in the process and only grows; with the process id it
    // gives "vemaris<pid>_1", then "vemaris<pid>_2", and so on.
    static unsigned counter = 0;
    return QStringLiteral("vemaris%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

void PortalRequest::listen(const QString& path, bool on) {
    const QString service = QLatin1String(kPortalService), iface = QLatin1String(kRequestInterface);
    const QString name = QStringLiteral("Response");
    // Subscribes by the portal's well-known name; the disconnect must name the same service, path,
    // interface, signal and slot to undo it.
    if (on) bus_.connect(service, path, iface, name, this, SLOT(onResponse(uint, QVariantMap)));
    else bus_.disconnect(service, path, iface, name, this, SLOT(onResponse(uint, QVariantMap)));
}

// Passes the Response on unchanged: 0 is success, 1 cancelled by the user, 2 ended otherwise, as
// portal requests define them.
void PortalRequest::onResponse(uint response, const QVariantMap& results) { Q_EMIT answered(response, results); }

// ---- screen

bool RemovePortalFile(const QString& path) {
    // An empty path gives false without touching the file system.
    if (path.isEmpty()) return false;
    const QByteArray local = QFile::encodeName(path);
    struct stat st{};
    // lstat does not follow a final symbolic link, so a link at the path is refused instead of its
    // target being deleted; files of another owner and non-regular files are left too.
    if (::lstat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return ::unlink(local.constData()) == 0;
}

PortalScreen::PortalScreen(std::unique_ptr<Screen> layout) : layout_(std::move(layout)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // ScreenShot2 version 2 brought CaptureActiveWindow.
    const QVariant version = ReadProperty(bus, kKWinService, kKWinPath, kKWinInterface, "Version", 1000);
    kwin_ = version.isValid() && version.toUInt() >= 2;
}

// Without a layout the rectangle is empty.
Rect PortalScreen::primaryRect() { return layout_ ? layout_->primaryRect() : Rect{}; }

// Without a layout the list holds one empty monitor.
std::vector<Rect> PortalScreen::monitors() { return layout_ ? layout_->monitors() : std::vector<Rect>{Rect{}}; }

Picture PortalScreen::grab(const Rect& area) {
    // Cleared first so lastRefusal() describes this call only; an empty or oversized area returns
    // an empty picture with no refusal set.
    refusal_ = GrabRefusal::None;
    // Width and height are computed in 64 bits so edges far apart cannot overflow int.
    if (area.empty() || !PictureSizeAllowed(std::int64_t{area.right} - area.left, std::int64_t{area.bottom} - area.top))
        return Picture();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        refusal_ = GrabRefusal::Unavailable;
        return Picture();
    }
    const QString token = PortalRequest::nextToken();
    // The request is listening before the call goes out.
    PortalRequest request(bus, token);
    QEventLoop loop;
    bool answered = false;
    // Overwritten by the Response and read only once answered is true.
    uint response = 2;
    QVariantMap results;
    QObject::connect(&request, &PortalRequest::answered, &loop, [&](uint r, const QVariantMap& m) {
        answered = true;
        response = r;
        results = m;
        loop.quit();
    });

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                       QLatin1String(kScreenshotInterface), QStringLiteral("Screenshot"));
    // Arguments: an empty parent window, then the options: the token that fixes the request path,
    // no dialog, not modal.
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token},
                                     {QStringLiteral("interactive"), false},
                                     {QStringLiteral("modal"), false}};
    // The reply arrives inside loop.exec below, as the watcher's finished signal.
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, kPortalTimeoutMs));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        const QDBusPendingReply<QDBusObjectPath> reply = watcher;
        // A failed call ends the wait at once; a good reply names the request object, which the
        // Response may come from instead of the expected path.
        if (reply.isError()) {
            refusal_ = RefusalOf(reply.error());
            loop.quit();
        } else {
            request.follow(reply.value());
        }
    });
    // The timeout quits the loop even when neither the reply nor the Response ever comes.
    QTimer::singleShot(kPortalTimeoutMs, &loop, &QEventLoop::quit);
    // Events of the program's own windows keep being served; the key and the tray wait
    // (the main window holds back any capture asked for meanwhile).
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!answered) {
        // A refusal from a failed call is kept; otherwise the wait simply ran out.
        if (refusal_ == GrabRefusal::None) refusal_ = GrabRefusal::NoAnswer;
        return Picture();
    }
    if (response != 0) {
        // 1 means the user cancelled; 2 or any other code is a failure.
        refusal_ = response == 1 ? GrabRefusal::Cancelled : GrabRefusal::Failed;
        return Picture();
    }
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    // Only a file: URI is read; any other leaves the file name empty and the image null.
    const QString file = uri.isLocalFile() ? uri.toLocalFile() : QString();
    QImage image;
    if (!file.isEmpty()) {
        QImageReader reader(file);
        image = reader.read();
    }
    // No copy of the screen is left in a folder other programs can read.
    RemovePortalFile(file);
    // Checked only after the removal, so a file that could not be decoded is removed too.
    if (image.isNull()) {
        refusal_ = GrabRefusal::Failed;
        return Picture();
    }
    // RGB32 gives the 32-bit pixels CutFrom reads; the image is brought to layout pixels, placed
    // at the origin of the monitors' layout, and cut to the area.
    return CutFrom(InLayoutPixels(image.convertToFormat(QImage::Format_RGB32), monitors()), area);
}

Picture PortalScreen::grabActiveWindow(bool withCursor) {
    // Cleared first; the pipe, the call and the reply's fields may set it below.
    refusal_ = GrabRefusal::None;
    int fds[2];
    // Only our end is non-blocking: KWin's writer may wait on a full pipe.
    if (::pipe2(fds, O_CLOEXEC) != 0 || ::fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0) {
        refusal_ = GrabRefusal::Failed;
        return Picture();
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kKWinService), QLatin1String(kKWinPath),
                                                       QLatin1String(kKWinInterface),
                                                       QStringLiteral("CaptureActiveWindow"));
    {
        // The message keeps its own copy of the write end; ours closes at once, and KWin's
        // closes when it has written the picture.
        const QDBusUnixFileDescriptor writeEnd(fds[1]);
        ::close(fds[1]);
        call << QVariantMap{{QStringLiteral("include-cursor"), withCursor},
                            {QStringLiteral("include-decoration"), true}}
             << QVariant::fromValue(writeEnd);
    }
    QEventLoop loop;
    QByteArray data;
    // replied: the call has finished; ended: the pipe reached end-of-file or a read error; data:
    // every byte read so far.
    bool replied = false, ended = false;
    QVariantMap results;
    std::size_t expected = 0;  // known from the reply
    // The picture is complete once the reply is in and either the writer closed the pipe or all
    // stride x height bytes it announced have arrived; without a reply, data alone never ends the
    // wait.
    auto done = [&] { return replied && (ended || (expected > 0 && static_cast<std::size_t>(data.size()) >= expected)); };

    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        char chunk[65536];
        for (;;) {
            // Reads until the pipe is empty (EAGAIN on the non-blocking end), stopping early once
            // more bytes than expected are in.
            const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            if (n > 0) {
                data.append(chunk, static_cast<qsizetype>(n));
                if (expected > 0 && static_cast<std::size_t>(data.size()) > expected) break;
                continue;
            }
            // End-of-file or a real error ends reading for good; EAGAIN and EINTR leave the
            // notifier on, so it fires again when more is written.
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                ended = true;
                notifier.setEnabled(false);
            }
            break;
        }
        if (done()) loop.quit();
    });
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, kPortalTimeoutMs));
    // Lets go of the message and the write end it holds; a write end left open in this process
    // would keep the read end from seeing end-of-file.
    call = QDBusMessage();
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        const QDBusPendingReply<QVariantMap> reply = watcher;
        // replied is set even on an error, so the wait ends either way.
        replied = true;
        if (reply.isError()) {
            refusal_ = RefusalOf(reply.error());
            loop.quit();
            return;
        }
        results = reply.value();
        const qint64 height = results.value(QStringLiteral("height")).toUInt();
        const qint64 stride = results.value(QStringLiteral("stride")).toUInt();
        // expected is set only for a positive size within kMaxPixels four-byte pixels; e.g. stride
        // 7680 and height 1080 give 8,294,400 bytes. Otherwise it stays 0 and only the end of the
        // pipe completes the wait.
        if (height > 0 && stride > 0 && stride * height <= kMaxPixels * 4) expected = static_cast<std::size_t>(stride * height);
        if (done()) loop.quit();
    });
    QTimer::singleShot(kPortalTimeoutMs, &loop, &QEventLoop::quit);
    // The loop runs only while the picture is incomplete; it ends by done(), an error or the
    // timeout.
    if (!done()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The notifier is stopped before its descriptor is closed.
    notifier.setEnabled(false);
    ::close(fds[0]);

    // A failed call already set the refusal.
    if (refusal_ != GrabRefusal::None) return Picture();
    // Timed out before KWin replied.
    if (!replied) {
        refusal_ = GrabRefusal::NoAnswer;
        return Picture();
    }
    const int width = static_cast<int>(results.value(QStringLiteral("width")).toUInt());
    const int height = static_cast<int>(results.value(QStringLiteral("height")).toUInt());
    const qsizetype stride = static_cast<qsizetype>(results.value(QStringLiteral("stride")).toUInt());
    const uint format = results.value(QStringLiteral("format")).toUInt();
    // A reply without a type counts as raw; any other type is refused.
    const bool raw = results.value(QStringLiteral("type"), QStringLiteral("raw")).toString() == QLatin1String("raw");
    // The reply's format number is taken as a QImage::Format value; Invalid and numbers past the
    // last format are refused.
    if (!raw || !PictureSizeAllowed(width, height) || format == QImage::Format_Invalid ||
        format >= QImage::NImageFormats) {
        refusal_ = GrabRefusal::Failed;
        return Picture();
    }
    const auto qformat = static_cast<QImage::Format>(format);
    const int depth = QImage(1, 1, qformat).depth();
    // The stride must hold a full row, width x depth bits rounded up to bytes (width 100 at depth
    // 32 needs 400), and data must hold stride x height bytes; extra bytes are ignored.
    if (depth <= 0 || stride < (static_cast<qsizetype>(width) * depth + 7) / 8 ||
        data.size() < stride * height) {
        refusal_ = GrabRefusal::Failed;
        return Picture();
    }
    try {
        // The QImage borrows data's bytes without copying; the conversion and WholeOf finish while
        // data is alive, and the returned picture holds its own pixels.
        const QImage image(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, qformat);
        return WholeOf(image.convertToFormat(QImage::Format_RGB32));
    } catch (const std::bad_alloc&) {
        return Picture();
    }
}

// ---- shortcuts

PortalShortcuts::PortalShortcuts(QObject* parent) : QObject(parent), bus_(QDBusConnection::sessionBus()) {
    // Registers the entry and its list so QVariant::fromValue(entries) in sendBind is marshalled
    // as a(sa{sv}).
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
}

// A session still open is closed on destruction.
PortalShortcuts::~PortalShortcuts() { stop(); }

void PortalShortcuts::start() {
    // A second start() while started does nothing; stop() allows another.
    if (started_) return;
    started_ = true;
    if (!bus_.isConnected()) {
        // Emitted from the event loop after start() returns, so a listener connected just after
        // the call still hears it.
        QTimer::singleShot(0, this, [this] {
            if (!told_) Q_EMIT unavailable();
            told_ = true;
        });
        return;
    }
    // Matched by any sender and checked in the slot: a hook tied to the portal's name stops
    // hearing it once the requests' own hooks on that name are gone.
    bus_.connect(QString(), QLatin1String(kPortalPath), QLatin1String(kShortcutsInterface),
                 QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    // The interface's version property tells whether the portal has it at all.
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QLatin1String(kShortcutsInterface) << QStringLiteral("version");
    // The watcher is a child of this object and deletes itself once finished.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get, kPortalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Any error reply counts as the interface being absent; the version's value itself is not
        // read.
        if (watcher->isError()) {
            if (!told_) Q_EMIT unavailable();
            told_ = true;
            return;
        }
        createSession();
    });
}

void PortalShortcuts::createSession() {
    // Two fresh tokens: handle_token fixes the request path listened on, session_handle_token
    // names the session object.
    const QString token = PortalRequest::nextToken();
    auto* request = new PortalRequest(bus_, token, this);
    connect(request, &PortalRequest::answered, this, [this, request](uint response, const QVariantMap& results) {
        request->deleteLater();
        // A non-zero response or a missing handle leaves session_ empty and reports the shortcuts
        // as unavailable.
        session_ = response == 0 ? results.value(QStringLiteral("session_handle")).toString() : QString();
        if (session_.isEmpty()) {
            if (!told_) Q_EMIT unavailable();
            told_ = true;
            return;
        }
        // Shortcuts given to bind() before the session existed are bound now.
        if (bindWanted_) sendBind();
    });
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                       QLatin1String(kShortcutsInterface), QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), PortalRequest::nextToken()}};
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kPortalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        // A failed call deletes the request here, since otherwise only its answer handler deletes
        // it.
        if (reply.isError()) {
            request->deleteLater();
            if (!told_) Q_EMIT unavailable();
            told_ = true;
            return;
        }
        request->follow(reply.value());
    });
}

void PortalShortcuts::bind(const QList<PortalShortcut>& shortcuts) {
    // Kept so a later session, including one after stop() and start(), binds the same list; each
    // call replaces the previous list.
    shortcuts_ = shortcuts;
    bindWanted_ = true;
    if (!session_.isEmpty()) sendBind();
}

void PortalShortcuts::sendBind() {
    QList<ShortcutEntry> entries;
    for (const PortalShortcut& s : shortcuts_)
        entries.append({s.id, QVariantMap{{QStringLiteral("description"), s.description},
                                          {QStringLiteral("preferred_trigger"), s.trigger}}});
    const QString token = PortalRequest::nextToken();
    // The answer lists what the desktop bound; nothing more is done with it, but the request
    // is followed so the portal's object goes once answered.
    auto* request = new PortalRequest(bus_, token, this);
    connect(request, &PortalRequest::answered, request, &QObject::deleteLater);
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                       QLatin1String(kShortcutsInterface), QStringLiteral("BindShortcuts"));
    // Arguments: the session path, the entries as a(sa{sv}), an empty parent window, and options
    // carrying the request's token.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(entries) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kPortalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, request] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        // On a failed call the request is deleted here; otherwise it deletes itself on its
        // Response.
        if (reply.isError()) request->deleteLater();
        else request->follow(reply.value());
    });
}

void PortalShortcuts::stop() {
    if (!started_) return;
    started_ = false;
    // Uses the same empty service and arguments as the connect in start(), which undoes that
    // match.
    bus_.disconnect(QString(), QLatin1String(kPortalPath), QLatin1String(kShortcutsInterface),
                    QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    if (session_.isEmpty()) return;
    // Session.Close is sent without waiting; clearing session_ makes onActivated ignore later
    // signals and makes bind() wait for a new session.
    bus_.asyncCall(QDBusMessage::createMethodCall(QLatin1String(kPortalService), session_,
                                                  QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Close")));
    session_.clear();
}

void PortalShortcuts::onActivated(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    // Ignored unless a session is open and the signal carries at least the session and the
    // shortcut id.
    if (session_.isEmpty() || args.size() < 2) return;
    if (args.at(0).value<QDBusObjectPath>().path() != session_) return;
    // Only the portal itself speaks for the desktop's shortcuts.
    if (message.service() != bus_.interface()->serviceOwner(QLatin1String(kPortalService)).value()) return;
    // The second argument is the id given in sendBind.
    Q_EMIT activated(args.at(1).toString());
}

}  // namespace vemaris::platform::qt
