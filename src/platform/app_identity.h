#pragma once
// The program's names, shared by every part that shows or looks for them.

namespace vemaris {

// Application title: caption of message boxes, the sheet and the tray tooltip, and the name of
// the autostart entry ("ヴェマリス.desktop").
inline constexpr const char* kAppTitle = "ヴェマリス";
// Caption of the hidden main window; equals the executable's base name.
inline constexpr const char* kMainWindowCaption = "Vemaris";

} // namespace vemaris
