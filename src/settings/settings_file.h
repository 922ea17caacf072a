#pragma once
// Where the settings file lives, and replacing it without ever leaving it half written.
#include <functional>
#include <string>

#include "settings/settings_archive.h"

namespace vemaris {

// The folder of the running executable, without a trailing "/" (empty if unknown).
std::string ProgramFolder();

// The program folder when the user can write there; otherwise $XDG_DATA_HOME/vemaris
// (default ~/.local/share/vemaris), created here. Settings and the default output folders
// both live in it.
std::string SettingsFolder(const std::string& programFolder);

// folder + "/Vemaris.Dat".
std::string SettingsFilePath(const std::string& folder);

// Writes the whole new content into a temporary file beside path, flushes it to the disk
// and renames it over path. When produce or any step fails, path is left untouched and the
// temporary file removed. A new file gets 0666 minus the umask; a replaced one keeps its mode.
// A file its user may not write is left as it is (false); a symbolic link is followed and its
// target replaced (see fsys::ReplaceFile).
bool ReplaceFile(const std::string& path, const std::function<bool(ByteSink&)>& produce);

}  // namespace vemaris
