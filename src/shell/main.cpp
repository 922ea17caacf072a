// Entry point: start-up proper lives in the shell.
#include <QApplication>
#include <string>
#include <vector>

#include "dialogs/japanese_ui.h"
#include "shell/vemaris_app.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemaris"));
    // Standard buttons and dialogs in Japanese, and the Windows face names mapped to local fonts.
    vemaris::InstallJapaneseUi();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    vemaris::shell::CVemarisApp vemarisApp;
    return vemarisApp.Run(arguments, vemaris::shell::DefaultEnvironment());
}
