#pragma once
// The hidden main window: owns the live settings, the tray icon and its menu, the timers and
// every command. It is a real X window (so another copy, Vemclean and the key hook reach it)
// that is never shown.
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "settings/settings.h"
#include "shell/key_hook.h"
#include "shell/settings_sheet.h"
#include "triggers/schedule_rules.h"

class QAction;
class QMenu;

namespace vemaris::shell {

class CIconMenu;
class CVemarisDlg;

// The automation object: while a bus controller holds one, the program does not end.
class CVemarisDlgAutoProxy {
public:
    explicit CVemarisDlgAutoProxy(CVemarisDlg* dialog);
    ~CVemarisDlgAutoProxy();
    CVemarisDlgAutoProxy(const CVemarisDlgAutoProxy&) = delete;
    CVemarisDlgAutoProxy& operator=(const CVemarisDlgAutoProxy&) = delete;

    CVemarisDlg* dialog = nullptr;
    int references = 1;  // objects handed out and not yet released
};

// The pieces that later parts of the program plug into the main window.
struct CaptureHooks {
    // One capture; automatic = scheduled, altKey = the capture key came with Alt.
    std::function<void(bool automatic, bool altKey)> captureJob;
    std::function<void(int command)> fileCommand;    // 32775, 32776, 32782, 32787
    std::function<void()> stopAlarm;                 // stops and closes the alarm's sound
};

struct ShellServices {
    platform::Desktop* desktop = nullptr;
    KeyHook* keyHook = nullptr;
    SettingsSheetRunner* sheet = nullptr;
    std::function<void(QWidget* parent)> runAbout;  // the About box, modal
    CaptureHooks capture;
    // Shows the popup at `pos` and returns the chosen action (null when dismissed).
    std::function<QAction*(QMenu* popup, QPoint pos)> popupMenu;
};

class CVemarisDlg : public QWidget {
    Q_OBJECT
public:
    // Loads the settings from `settingsPath`; a missing or broken file leaves the defaults.
    CVemarisDlg(const std::string& dataFolder, std::string settingsPath);
    // Saves the settings file.
    ~CVemarisDlg() override;

    // Services must be attached before initDialog. The desktop is required; a missing hook,
    // sheet or hook function is replaced by one that does nothing.
    void attach(ShellServices services);
    // Title, tray icon, hook, schedule timer.
    void initDialog();
    // Schedule timer killed, hook stopped, tray icon removed.
    void shutdown();

    AppSettings& settings() { return settings_; }
    const std::string& settingsPath() const { return settingsPath_; }
    bool saveSettings() const;

    // Messages and commands.
    void onCommand(int command);
    void postCommand(int command);
    int onTrayNotify(int iconId, std::uint32_t mouseMessage);
    int onKeyNotify(std::uint32_t wParam, std::uint32_t lParam);
    // A command from a later start of the program (its command line).
    void onRemoteCommand(int command);
    // The hook could not grab a capture key: another program holds it.
    void onKeyBusy(std::uint32_t virtualKey, std::uint32_t hotKeyFlags);
    // The desktop has no way to give the program a key (Wayland without global shortcuts).
    void onKeyUnavailable();
    void onTimer(int id);
    void help(int context, int command);

    // The tray menu with the states of the moment; sub-menu 0 is the popup.
    std::unique_ptr<CIconMenu> buildTrayMenu() const;
    void showTrayMenu(QPoint pos);

    // The tray icon for the schedule state, and switching the shown icon (the capture job
    // shows the capture icon while it runs).
    int scheduleIcon() const;
    int trayIcon() const { return trayIcon_; }
    void setTrayIcon(int icon);
    std::string tooltip() const;
    void armScheduleTimer();
    // Timer 7000: decides from the time of the moment whether to capture, then re-arms.
    void scheduleTick();
    void forceForeground();

    bool sheetOpen() const { return sheetOpen_; }
    bool aboutOpen() const { return aboutOpen_; }
    bool altKeyCapture() const { return altKeyCapture_; }
    int nextCaptureTimerId() const { return captureTimerId_; }
    void setNextCaptureTimerId(int id) { captureTimerId_ = id; }

    // Automation binding.
    bool exitAllowed() const { return autoProxy_ == nullptr; }
    void automationObjectCreated();
    void automationObjectReleased();
    CVemarisDlgAutoProxy* autoProxy() const { return autoProxy_; }

    void setVisible(bool visible) override;

Q_SIGNALS:
    // The dialog ended (closed while exit is allowed).
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class CVemarisDlgAutoProxy;
    void properties();
    void about();
    // Runs one capture (false = manual), telling first when it cannot keep its files.
    void runCapture(bool automatic, bool altKey);
    // A tray balloon, once, when there is no private temporary folder.
    void tellIfNoPrivateFolder();

    AppSettings settings_;
    std::string settingsPath_;
    ShellServices s_;
    std::unique_ptr<KeyHook> ownHook_;
    std::unique_ptr<SettingsSheetRunner> ownSheet_;
    CVemarisDlgAutoProxy* autoProxy_ = nullptr;
    int trayIcon_ = 0;
    bool sheetOpen_ = false;
    bool aboutOpen_ = false;
    bool altKeyCapture_ = false;
    bool shutDown_ = false;
    bool keyBusyTold_ = false;
    bool keyUnavailableTold_ = false;
    bool privateFolderTold_ = false;
    bool capturing_ = false;
    int captureTimerId_;
};

}  // namespace vemaris::shell
