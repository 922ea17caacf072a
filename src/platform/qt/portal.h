#pragma once
// The desktop's services for Wayland sessions: the screen picture through the desktop portal's
// Screenshot, the active window through KWin's ScreenShot2 where Plasma offers it, and global
// shortcuts through the portal's GlobalShortcuts.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "platform/screen.h"

namespace vemaris::platform::qt {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// How long a picture may take before the capture gives up: the portal answers within a second
// when it works at all.
inline constexpr int kPortalTimeoutMs = 5000;

// The Response of one portal request, followed from before the call is made (the portal may
// answer before the call returns).
class PortalRequest : public QObject {
    Q_OBJECT
public:
    PortalRequest(QDBusConnection bus, const QString& token, QObject* parent = nullptr);
    ~PortalRequest() override;
    // The request object the call's reply named, when it is not the one expected.
    void follow(const QDBusObjectPath& path);
    // A token no earlier request of this process used.
    static QString nextToken();

Q_SIGNALS:
    void answered(uint response, const QVariantMap& results);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results);

private:
    void listen(const QString& path, bool on);
    QDBusConnection bus_;
    QString path_;
};

// The screen of a Wayland session: pictures from the portal (and KWin for the active window),
// the primary rectangle from `layout` (the XWayland screen the windows live on).
class PortalScreen : public Screen {
public:
    explicit PortalScreen(std::unique_ptr<Screen> layout);
    Rect primaryRect() override;
    std::vector<Rect> monitors() override;
    Picture grab(const Rect& area) override;
    GrabRefusal lastRefusal() const override { return refusal_; }
    bool hidesWindows() const override { return true; }
    bool picturesActiveWindow() const override { return kwin_; }
    Picture grabActiveWindow(bool withCursor) override;

private:
    std::unique_ptr<Screen> layout_;
    bool kwin_ = false;
    GrabRefusal refusal_ = GrabRefusal::None;
};

// Removes the picture file a portal wrote for this program: a regular file of this user only,
// never what a link points at.
bool RemovePortalFile(const QString& path);

// One shortcut as the portal's BindShortcuts takes it.
struct PortalShortcut {
    QString id;
    QString description;
    QString trigger;  // the preferred trigger, in the shortcuts syntax ("ALT+Print")
};

// A global-shortcuts session of the portal. Everything is asynchronous: nothing waits.
class PortalShortcuts : public QObject {
    Q_OBJECT
public:
    explicit PortalShortcuts(QObject* parent = nullptr);
    ~PortalShortcuts() override;
    // Opens the session; the shortcuts given to bind() are bound once it exists.
    void start();
    // Binds `shortcuts` now, or when the session comes; again on every call.
    void bind(const QList<PortalShortcut>& shortcuts);
    // Closes the session.
    void stop();

Q_SIGNALS:
    void activated(const QString& id);
    // The desktop offers no global shortcuts (no portal, or one without the interface).
    void unavailable();

private Q_SLOTS:
    // Activated(o session, s id, t timestamp, a{sv} options)
    void onActivated(const QDBusMessage& message);

private:
    void createSession();
    void sendBind();
    QDBusConnection bus_;
    QString session_;
    QList<PortalShortcut> shortcuts_;
    bool started_ = false;
    bool bindWanted_ = false;
    bool told_ = false;
};

}  // namespace vemaris::platform::qt
