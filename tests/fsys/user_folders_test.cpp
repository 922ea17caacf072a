// The user's base folders: $XDG_* when absolute, else HOME, else the password database.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fsys/user_folders.h"

namespace vemaris::fsys {
namespace {

// BaseFolderFrom takes the XDG value, HOME, the password-database home and a suffix. An absolute
// XDG value is used as it is. Otherwise the suffix is appended to a non-empty HOME, else to the
// password-database home. With no home at all the result is empty rather than the bare suffix.
TEST(UserFolders, BaseFolderRule) {
    struct Case {
        const char* name;
        const char* xdg;
        const char* home;
        std::string passwdHome;
        std::string want;
    };
    const Case cases[] = {
        {"absolute XDG value wins", "/x/config", "/home/u", "/home/pw", "/x/config"},
        {"relative XDG value is ignored", "x/config", "/home/u", "/home/pw", "/home/u/.config"},
        {"empty XDG value is ignored", "", "/home/u", "/home/pw", "/home/u/.config"},
        {"no XDG value", nullptr, "/home/u", "/home/pw", "/home/u/.config"},
        {"HOME unset: the passwd home", nullptr, nullptr, "/home/pw", "/home/pw/.config"},
        {"HOME empty: the passwd home", nullptr, "", "/home/pw", "/home/pw/.config"},
        {"relative XDG and no HOME", "rel", nullptr, "/home/pw", "/home/pw/.config"},
        {"no home anywhere: nothing, never under /", nullptr, nullptr, "", ""},
        {"absolute XDG needs no home", "/x/config", nullptr, "", "/x/config"},
    };
    // "/.config" is the suffix appended to whichever home is chosen, as the expected values show.
    for (const Case& c : cases) EXPECT_EQ(BaseFolderFrom(c.xdg, c.home, c.passwdHome, "/.config"), c.want) << c.name;
}

// Sets (or unsets, with nullopt) environment variables for the life of the object.
class Environment {
public:
    // The value from before each change is saved, even when the same name is set again later, so
    // the destructor can undo every step.
    void set(const char* name, std::optional<std::string> value) {
        if (const char* old = std::getenv(name)) saved_.push_back({name, std::string(old)});
        else saved_.push_back({name, std::nullopt});
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    // Values are restored in reverse order, so a name set twice ends with the value it had before
    // the first set.
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? ::setenv(it->first, it->second->c_str(), 1) : ::unsetenv(it->first);
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(UserFolders, ReadFromTheEnvironmentAndThePasswordDatabase) {
    Environment env;
    env.set("XDG_DATA_HOME", "/x/data");
    env.set("XDG_CONFIG_HOME", "relative");
    // With XDG_CACHE_HOME unset, CacheHome must take the HOME branch.
    env.set("XDG_CACHE_HOME", std::nullopt);
    env.set("HOME", "/home/someone");
    EXPECT_EQ(DataHome(), "/x/data");
    EXPECT_EQ(ConfigHome(), "/home/someone/.config");
    EXPECT_EQ(CacheHome(), "/home/someone/.cache");

    env.set("HOME", std::nullopt);
    // The password-database home for this uid can be empty where the tests run, so the expected
    // values are built from whatever it is.
    const std::string passwd = PasswdHome(::geteuid());
    const auto under = [&](const char* tail) { return passwd.empty() ? std::string() : passwd + tail; };
    EXPECT_EQ(DataHome(), "/x/data");
    EXPECT_EQ(ConfigHome(), under("/.config"));
    EXPECT_EQ(CacheHome(), under("/.cache"));
    EXPECT_NE(ConfigHome().rfind("/.config", 0), 0u) << "never the root's /.config";
}

}  // namespace
}  // namespace vemaris::fsys
