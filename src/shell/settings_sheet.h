#pragma once
// How the main window runs the settings sheet: modally, on a copy of the live settings.
#include <string>

#include "settings/settings.h"

class QWidget;

namespace vemaris::shell {

class SettingsSheetRunner {
public:
    virtual ~SettingsSheetRunner() = default;
    // Runs the sheet with `caption`, owned by `parent`, kept above other windows when `topmost`.
    // `settings` is the sheet's working copy: on OK it holds the complete result and true is
    // returned, with `numberCleared` 1 when the sequence number is to restart.
    virtual bool run(QWidget* parent, const std::string& caption, bool topmost, AppSettings& settings,
                     int& numberCleared) = 0;
};

// Stands in while no sheet is built: opens nothing and ends like Cancel.
class NoSheet : public SettingsSheetRunner {
public:
    bool run(QWidget*, const std::string&, bool, AppSettings&, int&) override { return false; }
};

}  // namespace vemaris::shell
