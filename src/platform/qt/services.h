#pragma once
// Desktop services: GIO (shell, help), libcanberra (sound), Qt D-Bus (automation),
// Qt PrintSupport (printers).
#include <QObject>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>
#include <functional>
#include <memory>
#include <string>

#include "platform/automation.h"
#include "platform/help.h"
#include "platform/printer.h"
#include "platform/shell.h"
#include "platform/sound.h"

struct ca_context;
class QDBusServiceWatcher;
class QWidget;

namespace vemaris::platform::qt {

class GioShell : public Shell {
public:
    bool openFile(const std::string& path) override;
    bool openFolder(const std::string& path) override;
    bool startProgram(const std::vector<std::string>& argv) override;
    bool associatedApp(const std::string& file, AssociatedApp& app) override;
    bool writeAutostart(const std::string& name, const std::string& executable) override;
    bool removeAutostart(const std::string& name) override;
    bool autostartExists(const std::string& name) override;

    // $XDG_CONFIG_HOME/autostart/ (default ~/.config/autostart/), read at each call; "" when
    // the user has no home at all.
    static std::string autostartFolder();
    // One argument quoted by the desktop-entry Exec rules, then escaped for the file.
    static std::string desktopExecQuote(const std::string& arg);
};

// Pages "<folder>/<n>.html" and "<folder>/index.html" opened in the default browser.
class GioHelp : public Help {
public:
    explicit GioHelp(std::string folder) : folder_(std::move(folder)) {}
    bool showContext(int context) override;
    bool showIndex() override;

private:
    bool open(const std::string& page);
    std::string folder_;
};

class CanberraSound : public Sound {
public:
    CanberraSound();
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;
    bool play(const std::string& path) override;
    void close() override;
    void beep() override;

private:
    ca_context* ctx_ = nullptr;
    bool playing_ = false;
};

// The object served on the bus at "/": each CreateObject() returns an object path and binds
// one object to its caller; each Release() releases one of the caller's objects, and the caller
// leaving the bus releases all it still holds.
class AutomationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Vemaris.Application")
public:
    explicit AutomationService(AutomationBus::Handlers handlers, QObject* parent = nullptr);
public Q_SLOTS:
    QDBusObjectPath CreateObject();
    void Release();

private:
    void releaseCaller(const QString& caller);
    void releaseOne(const QString& caller);
    AutomationBus::Handlers handlers_;
    QDBusServiceWatcher* watcher_;
    QHash<QString, int> held_;  // objects held, by caller
    int next_ = 1;
};

class DBusAutomation : public AutomationBus {
public:
    ~DBusAutomation() override;
    bool registerServer(const std::string& executable) override;
    bool serve(Handlers handlers) override;

    // $XDG_DATA_HOME/dbus-1/services/Vemaris.Application.service ("" without any home).
    static std::string activationFile();

private:
    std::unique_ptr<AutomationService> service_;
};

class QtPrinters : public Printers {
public:
    // `mainWindow` owns the print dialog while no modal window is open.
    explicit QtPrinters(std::function<QWidget*()> mainWindow = {}) : mainWindow_(std::move(mainWindow)) {}
    std::unique_ptr<PrintJob> defaultPrinter() override;
    std::unique_ptr<PrintJob> choosePrinter() override;

private:
    std::function<QWidget*()> mainWindow_;
};

} // namespace vemaris::platform::qt
