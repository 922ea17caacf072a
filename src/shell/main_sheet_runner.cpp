#include "shell/main_sheet_runner.h"

#include <QDialog>
#include <QString>

#include "dialogs/main_sheet.h"
#include "platform/qt/screen_pixels.h"

namespace vemaris::shell {

SheetServices MakeSheetServices(platform::Desktop& desktop, std::function<void(int context)> help) {
    SheetServices s;
    s.messages = desktop.messages.get();
    s.dialogs = desktop.dialogs.get();
    s.shell = desktop.shell.get();
    s.files = desktop.files.get();
    s.screen = desktop.screen.get();
    s.sound = desktop.sound.get();
    s.system = desktop.sysinfo.get();
    s.clock = desktop.clock.get();
    s.help = std::move(help);
    return s;
}

MainSheetRunner::MainSheetRunner(SheetServices services, Exec exec, std::unique_ptr<platform::Sound> ownSound)
    : ownSound_(std::move(ownSound)), services_(std::move(services)), exec_(std::move(exec)) {
    if (ownSound_) services_.sound = ownSound_.get();
    if (!exec_) exec_ = [](CMainSheet& sheet) { return sheet.exec(); };
}

bool MainSheetRunner::run(QWidget* parent, const std::string& caption, bool topmost, AppSettings& settings,
                          int& numberCleared) {
    CMainSheet sheet(QString::fromStdString(caption), parent, settings, services_);
    sheet.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    // Modal to the hidden main window only: the tray icon, a window of its own, keeps taking
    // clicks, so a second double click can bring this sheet forward.
    sheet.setWindowModality(Qt::WindowModal);
    // Its owner is never shown: without a place of its own the sheet would open wherever the
    // pointer is, on any monitor.
    sheet.move(platform::qt::CentredOnPrimary(sheet.size()));
    if (exec_(sheet) != QDialog::Accepted) return false;
    settings = sheet.GetSettings(settings);
    numberCleared = sheet.numberCleared();
    return true;
}

}  // namespace vemaris::shell
