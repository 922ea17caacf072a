#pragma once
// Qt implementations of the interfaces that show something or live in the event loop.
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QWidget>
#include <QAbstractNativeEventFilter>
#include <functional>
#include <map>
#include <memory>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/notify.h"
#include "platform/text.h"
#include "platform/timers.h"
#include "platform/tray.h"

class QFont;
class QSystemTrayIcon;
class QTimer;

namespace vemaris::platform::x11 {
class Connection;
}

namespace vemaris::platform::qt {

// Where a piece finds a window it needs when it needs it (the main window is made after the
// platform); it may answer null.
using WindowSource = std::function<QWidget*()>;

// The window a dialog or message box belongs to: the open modal window on top (the settings
// sheet, the About box) so it opens above what it blocks, else `fallback`.
QWidget* DialogOwner(QWidget* fallback);
// A dialog of a window kept above the others is kept above them too, or a window manager may
// open it behind the window it blocks.
void FollowOwnersLayer(QWidget* dialog, QWidget* owner);

// The one mapping between the LOGFONT-like record and QFont.
QFont toQFont(const LogFont& font);
LogFont fromQFont(const QFont& font);

class QtMessages : public Messages {
public:
    // `mainWindow` owns the boxes while no modal window is open.
    explicit QtMessages(WindowSource mainWindow = {}) : mainWindow_(std::move(mainWindow)) {}
    MsgAnswer show(const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons) override;

private:
    WindowSource mainWindow_;
};

class QtClipboard : public Clipboard {
public:
    bool setPicture(const Picture& picture) override;
};

class QtDialogs : public Dialogs {
public:
    // `mainWindow` owns the dialogs while no modal window is open.
    explicit QtDialogs(WindowSource mainWindow = {}) : mainWindow_(std::move(mainWindow)) {}
    bool browseForFolder(const std::string& title, const std::string& initial, std::string& chosen) override;
    bool openFile(const std::string& title, const std::string& initialPath, const std::string& filter,
                  const std::string& defaultExt, std::string& chosen) override;
    bool chooseFont(LogFont& font, std::uint32_t& color) override;
    bool chooseColor(std::uint32_t& color) override;

    // "desc|pattern|desc|pattern||" to Qt's "desc (p1 p2);;..." form.
    static QString qtFilter(const std::string& filter);

private:
    QWidget* owner() const;
    WindowSource mainWindow_;
};

class QtText : public TextRenderer {
public:
    QtText();
    TextExtent measure(const LogFont& font, const std::string& text) override;
    void draw(Picture& picture, const LogFont& font, const std::string& text, int x, int y,
              std::uint32_t textColor, std::uint32_t backColor, bool opaque) override;
};

class QtTimers : public QObject, public Timers {
    Q_OBJECT
public:
    explicit QtTimers(QObject* parent = nullptr) : QObject(parent) {}
    ~QtTimers() override;
    void set(int id, int intervalMs) override;
    void kill(int id) override;
    void setHandler(Handler handler) override { handler_ = std::move(handler); }

private:
    std::map<int, QTimer*> timers_;
    Handler handler_;
};

// Receives "vemaris_msg" and "vemaris_key_busy" ClientMessages through a native event filter;
// posts the first kind with xcb.
class QtNotify : public NotifyChannel, public QAbstractNativeEventFilter {
public:
    // `ownWindow` is asked when the window is first needed; it becomes a real X window then.
    QtNotify(std::shared_ptr<x11::Connection> conn, WindowSource ownWindow);
    ~QtNotify() override;
    WindowId ownWindow() override;
    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    void setBusyHandler(Handler handler) override { busyHandler_ = std::move(handler); }
    bool post(WindowId target, std::uint32_t wParam, std::uint32_t lParam) override;
    void setCommandHandler(Handler handler) override { commandHandler_ = std::move(handler); }
    bool postCommand(WindowId target, std::uint32_t command) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::shared_ptr<x11::Connection> conn_;
    WindowSource window_;
    std::uint32_t atom_ = 0;
    std::uint32_t busyAtom_ = 0;
    std::uint32_t commandAtom_ = 0;
    Handler handler_;
    Handler busyHandler_;
    Handler commandHandler_;
};

class QtTray : public QObject, public TrayIcon {
    Q_OBJECT
public:
    using IconLoader = std::function<QIcon(int resource)>;
    explicit QtTray(IconLoader icons, QObject* parent = nullptr);
    ~QtTray() override;
    bool add(int icon, const std::string& tooltip) override;
    bool modify(int icon, const std::string& tooltip) override;
    bool remove() override;
    bool showMessage(const std::string& title, const std::string& text) override;
    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    QSystemTrayIcon* icon() const { return tray_; }
    // A QSystemTrayIcon::ActivationReason from the icon.
    void activated(int reason);

private:
    // Each icon is loaded once: a fresh QIcon at every change would leave new pixmaps in Qt's
    // pixmap cache at every capture, and the resident program would grow by them.
    QIcon iconOf(int resource);

    IconLoader icons_;
    std::map<int, QIcon> loaded_;
    QSystemTrayIcon* tray_ = nullptr;
    Handler handler_;
    QElapsedTimer lastTrigger_;
    QElapsedTimer lastDouble_;
};

} // namespace vemaris::platform::qt
