#pragma once
// The settings sheet as the main window runs it: the real CMainSheet, modal, on the platform's
// services.
#include <functional>
#include <memory>

#include "dialogs/sheet_services.h"
#include "platform/desktop.h"
#include "shell/settings_sheet.h"

namespace vemaris {
class CMainSheet;
}

namespace vemaris::shell {

// The sheet's services taken from the platform bundle; `help` is the main window's help
// procedure for a context number.
SheetServices MakeSheetServices(platform::Desktop& desktop, std::function<void(int context)> help);

class MainSheetRunner : public SettingsSheetRunner {
public:
    // Runs the built sheet and returns its dialog result; QDialog::exec unless a test scripts it.
    using Exec = std::function<int(CMainSheet& sheet)>;

    // `ownSound` (when given) replaces the services' sound: the alarm page's test button gets a
    // player of its own, so it never cuts off the alarm of a capture running meanwhile.
    explicit MainSheetRunner(SheetServices services, Exec exec = {},
                             std::unique_ptr<platform::Sound> ownSound = nullptr);
    bool run(QWidget* parent, const std::string& caption, bool topmost, AppSettings& settings,
             int& numberCleared) override;

private:
    std::unique_ptr<platform::Sound> ownSound_;
    SheetServices services_;
    Exec exec_;
};

}  // namespace vemaris::shell
