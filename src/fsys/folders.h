#pragma once
// Making folders, with one rule for their modes.
#include <sys/types.h>

#include <string>

namespace vemaris::fsys {

// Folders that hold the user's own data (settings, autostart and bus entries, the runtime
// folder) are for the user alone, as the XDG base-folder rules ask.
inline constexpr mode_t kPrivateFolderMode = 0700;
// Output folders the user names for the captures are ordinary folders of the user's, open to
// others as the umask allows, like one made in a file manager.
inline constexpr mode_t kOutputFolderMode = 0777;

// Makes `folder` and every missing folder above it, each new one with `mode` less the umask;
// folders that exist are left as they are. True when `folder` is a folder afterwards.
bool MakeFolderTree(const std::string& folder, mode_t mode);

// True when `path` itself (not a link to it) is a folder owned by `owner` with mode 0700: no
// one else can add, remove or read anything in it.
bool IsPrivateFolder(const std::string& path, uid_t owner);

}  // namespace vemaris::fsys
