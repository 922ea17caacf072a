#pragma once
// The user's private runtime folder: the temporary files of a capture and the single-instance
// lock live there, so no other user may be able to plant or take away anything in it.
#include <sys/types.h>

#include <string>

namespace vemaris::fsys {

// The places tried, in order:
// 1. $XDG_RUNTIME_DIR, the per-user folder the login session provides. Never created here.
// 2. /tmp/vemaris-<uid>, where the program has always kept its files; made when missing. Any
//    user can create that name first, so it counts only when it turns out to be ours.
// 3. <cache home>/vemaris/run, made when missing. It lies in the user's home, where no one else
//    can create it first. A fixed name rather than a fresh random one, because a second copy
//    of the program has to find the same folder to see the first copy's lock.
// Each counts only when it is a folder (not a link to one) owned by the user, with mode 0700.
struct RuntimeCandidates {
    std::string xdgRuntimeDir;  // as set; "" or a relative value is skipped
    std::string sharedTemp;
    std::string cacheRun;  // "" when no home is known
};

// The candidates of this process: its environment, its effective user, its cache home.
RuntimeCandidates DefaultRuntimeCandidates();

// The first usable candidate for `owner`, ending with "/"; "" when none is.
std::string ChooseRuntimeFolder(const RuntimeCandidates& candidates, uid_t owner);

// ChooseRuntimeFolder(DefaultRuntimeCandidates(), geteuid()).
std::string RuntimeFolder();

}  // namespace vemaris::fsys
