#pragma once
// Start-up: automation registration, the single-instance lock, handing over to a running copy,
// and running the hidden main window until it ends.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "shell/key_hook.h"
#include "shell/settings_sheet.h"
#include "shell/vemaris_dlg.h"

namespace vemaris::shell {

// Everything start-up takes from outside; DefaultEnvironment() gives the program's own.
struct AppEnvironment {
    // The platform bundle, made once at the very start, before the main window exists;
    // `mainWindow` answers the main window from the time it exists (null before and after).
    std::function<platform::Desktop(std::function<QWidget*()> mainWindow)> makeDesktop;
    // The capture key's hook, made once the platform exists.
    std::function<std::unique_ptr<KeyHook>(platform::Desktop& desktop)> makeKeyHook;
    // The settings sheet, made once the main window and the platform exist.
    std::function<std::unique_ptr<SettingsSheetRunner>(CVemarisDlg& mainWindow, platform::Desktop& desktop)>
        makeSheet;
    std::function<void(QWidget* parent)> runAbout;
    // The capture hooks, made once the main window and the platform exist; without it the
    // program runs with none (tests of start-up that never capture).
    std::function<CaptureHooks(CVemarisDlg& mainWindow, platform::Desktop& desktop)> makeCapture;
    std::string dataFolder;    // where the settings and the default output folders live
    std::string settingsPath;  // dataFolder + "/Vemaris.Dat"
};

// The switch "Embedding" or "Automation" after "/" or "-", letters in any case.
bool HasAutomationSwitch(const std::vector<std::string>& arguments);
// File name of the executable without folder and extension.
std::string ExecutableBaseName(const std::string& executablePath);
// The running copy's window found by caption: restored, brought forward, and then its most
// recent dialog brought forward. False when no window has that caption.
bool BringRunningCopyForward(platform::Windows& windows, const std::string& caption);

// Sends `commands` (capture, the settings sheet) to the running copy's window found by caption.
// False when no window has that caption or a message cannot be sent.
bool PassToRunningCopy(platform::Windows& windows, platform::NotifyChannel& notify, const std::string& caption,
                       const std::vector<int>& commands);
// How long a later start looks for the running copy's window: 50 × 100 ms.
constexpr int kPassAttempts = 50;
constexpr int kPassPauseMs = 100;

class CVemarisApp {
public:
    // `arguments` are the command-line arguments after the program name. Returns the exit code.
    int Run(const std::vector<std::string>& arguments, AppEnvironment environment);

    CVemarisDlg* mainWindow() const { return dlg_; }

private:
    // The platform lives as long as the application object.
    platform::Desktop desktop_;
    CVemarisDlg* dlg_ = nullptr;
    bool attached_ = false;   // the main window has its services
    int pendingObjects_ = 0;  // objects created before the main window existed
};

// The real platform, keyboard hook, About box and (once built) settings sheet.
AppEnvironment DefaultEnvironment();

}  // namespace vemaris::shell
