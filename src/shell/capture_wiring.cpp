#include "shell/capture_wiring.h"

#include <memory>

#include "capture/after_capture.h"
#include "capture/capture_job.h"
#include "capture/naming.h"
#include "platform/desktop.h"
#include "print/print_job.h"
#include "shell/shell_ids.h"

namespace vemaris::shell {
namespace {

class MainWindowHost final : public CaptureHost {
public:
    MainWindowHost(CVemarisDlg& dlg, platform::Desktop& desktop) : dlg_(dlg), desktop_(desktop) {}

    AppSettings& settings() override { return dlg_.settings(); }
    platform::WindowId mainWindow() const override { return desktop_.notify->ownWindow(); }
    int showCaptureIcon() override {
        const int before = dlg_.trayIcon();
        dlg_.setTrayIcon(kIconCapture);
        return before;
    }
    void setTrayIcon(int icon) override { dlg_.setTrayIcon(icon); }
    void printCapture(const std::string& bmpPath) override {
        PrintCapture(bmpPath, dlg_.settings().print, *desktop_.printers, *desktop_.messages);
    }
    void saveSettings() override { dlg_.saveSettings(); }
    void tell(const std::string& text) override { desktop_.tray->showMessage(kAppTitle, text); }

private:
    CVemarisDlg& dlg_;
    platform::Desktop& desktop_;
};

struct CaptureParts {
    CaptureParts(CVemarisDlg& dlg, platform::Desktop& desktop)
        : host(dlg, desktop), alarm(*desktop.sound), job(CaptureServices::Of(desktop), host, alarm) {}
    MainWindowHost host;
    CSoundPlayer alarm;
    CaptureJob job;
};

}  // namespace

CaptureHooks MakeCaptureHooks(CVemarisDlg& mainWindow, platform::Desktop& desktop) {
    auto parts = std::make_shared<CaptureParts>(mainWindow, desktop);
    CaptureHooks hooks;
    hooks.captureJob = [parts](bool automatic, bool altKey) { parts->job.Run(automatic, altKey); };
    hooks.stopAlarm = [parts] { parts->alarm.Close(); };
    hooks.fileCommand = [&mainWindow, &desktop](int command) {
        const AppSettings& s = mainWindow.settings();
        switch (command) {
        case kCmdOpenBmpFolder: OpenOutputFolder(s.save, OutputFormat::Bmp, *desktop.shell); break;
        case kCmdOpenJpegFolder: OpenOutputFolder(s.save, OutputFormat::Jpeg, *desktop.shell); break;
        case kCmdShowLatestBmp: ShowLatestFile(s, OutputFormat::Bmp, *desktop.shell); break;
        case kCmdShowLatestJpeg: ShowLatestFile(s, OutputFormat::Jpeg, *desktop.shell); break;
        default: break;
        }
    };
    return hooks;
}

}  // namespace vemaris::shell
