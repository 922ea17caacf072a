#pragma once
// Connects the main window to the capture job, the alarm player, printing and the file commands.
#include "shell/vemaris_dlg.h"

namespace vemaris::shell {

// The hooks the main window calls for a capture and for the folder and latest-file commands.
// They own the job and its alarm player for as long as the main window keeps them.
CaptureHooks MakeCaptureHooks(CVemarisDlg& mainWindow, platform::Desktop& desktop);

}  // namespace vemaris::shell
