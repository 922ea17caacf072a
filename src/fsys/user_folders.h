#pragma once
// Where a user's own files go: the XDG base folders with their HOME and passwd fall-backs.
// Header-only, because Vemclean, which links nothing of the program, must find the same
// autostart folder the program writes to.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vemaris::fsys {

// The home folder in the password database for `uid`; "" when there is none.
inline std::string PasswdHome(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

// One base folder from its pieces: `xdgValue` when it is an absolute path (relative values are
// to be ignored), else `home` + `underHome` when HOME is set and non-empty, else the passwd
// home + `underHome`. "" when no home is known at all, so nothing lands under "/".
inline std::string BaseFolderFrom(const char* xdgValue, const char* home, const std::string& passwdHome,
                                  const char* underHome) {
    if (xdgValue != nullptr && xdgValue[0] == '/') return xdgValue;
    if (home != nullptr && home[0] != '\0') return std::string(home) + underHome;
    if (!passwdHome.empty()) return passwdHome + underHome;
    return {};
}

namespace detail {
inline std::string BaseFolder(const char* xdgName, const char* underHome) {
    const char* home = std::getenv("HOME");
    // The database is asked only when HOME does not answer.
    const bool needPasswd = (home == nullptr || home[0] == '\0');
    return BaseFolderFrom(std::getenv(xdgName), home, needPasswd ? PasswdHome(::geteuid()) : std::string(),
                          underHome);
}
}  // namespace detail

// $XDG_DATA_HOME, else ~/.local/share. Read at each call.
inline std::string DataHome() { return detail::BaseFolder("XDG_DATA_HOME", "/.local/share"); }
// $XDG_CONFIG_HOME, else ~/.config. Read at each call.
inline std::string ConfigHome() { return detail::BaseFolder("XDG_CONFIG_HOME", "/.config"); }
// $XDG_CACHE_HOME, else ~/.cache. Read at each call.
inline std::string CacheHome() { return detail::BaseFolder("XDG_CACHE_HOME", "/.cache"); }

}  // namespace vemaris::fsys
