// The program's real pieces, chosen in one place.
#include "dialogs/about_box.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/services.h"
#include "settings/settings_file.h"
#include "shell/capture_wiring.h"
#include "shell/main_sheet_runner.h"
#include "shell/portal_key_hook.h"
#include "shell/resources.h"
#include "shell/shell_ids.h"
#include "shell/vemaris_app.h"

namespace vemaris::shell {

AppEnvironment DefaultEnvironment() {
    AppEnvironment env;
    // Decided once: the screen's pictures and the capture key come from the desktop's services
    // in a Wayland session, from the X server otherwise.
    const platform::SessionKind session = platform::CurrentSession();
    env.makeDesktop = [session](std::function<QWidget*()> mainWindow) {
        platform::qt::DesktopOptions options;
        options.session = session;
        options.mainWindow = std::move(mainWindow);
        options.trayIcons = [](int id) { return LoadIconResource(id); };
        return platform::qt::makeDesktop(options);
    };
    env.makeKeyHook = [session](platform::Desktop& desktop) {
        return session == platform::SessionKind::Wayland ? MakePortalKeyHook(*desktop.notify) : MakeKeytapHook();
    };
    env.makeSheet = [](CVemarisDlg& mainWindow, platform::Desktop& desktop) -> std::unique_ptr<SettingsSheetRunner> {
        return std::make_unique<MainSheetRunner>(
            MakeSheetServices(desktop, [&mainWindow](int context) { mainWindow.help(context, kHelpCommandContext); }),
            MainSheetRunner::Exec{}, std::make_unique<platform::qt::CanberraSound>());
    };
    env.makeCapture = [](CVemarisDlg& mainWindow, platform::Desktop& desktop) {
        return MakeCaptureHooks(mainWindow, desktop);
    };
    env.runAbout = [](QWidget* parent) {
        CAboutDlg about(parent);
        about.setWindowModality(Qt::WindowModal);  // the tray stays usable, as for the sheet
        about.exec();
    };
    env.dataFolder = SettingsFolder(ProgramFolder());
    env.settingsPath = SettingsFilePath(env.dataFolder);
    return env;
}

}  // namespace vemaris::shell
