// Entry point: start-up proper lives in the shell.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/japanese_ui.h"
#include "platform/session.h"
#include "shell/command_line.h"
#include "shell/resources.h"
#include "shell/shell_ids.h"
#include "shell/vemaris_app.h"

int main(int argc, char** argv) {
    // The usage needs no desktop: it is printed before one is looked for.
    const std::vector<std::string> given(argv + 1, argv + argc);
    if (vemaris::shell::ParseCommandLine(given).help) {
        std::fputs(vemaris::shell::UsageText(vemaris::shell::ExecutableBaseName(argv[0])).c_str(), stdout);
        return 0;
    }
    // The windows stay on XWayland in a Wayland session: the region window and the title place
    // themselves at absolute positions, which Wayland's own windows cannot.
    if (vemaris::platform::CurrentSession() == vemaris::platform::SessionKind::Wayland &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemaris"));
    // The lens of the tray, for the title bars of the sheet and the dialogs.
    QApplication::setWindowIcon(vemaris::shell::LoadIconResource(vemaris::shell::kIconApp));
    // Standard buttons and dialogs in Japanese, and the Windows face names mapped to local fonts.
    vemaris::InstallJapaneseUi();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    vemaris::shell::CVemarisApp vemarisApp;
    return vemarisApp.Run(arguments, vemaris::shell::DefaultEnvironment());
}
