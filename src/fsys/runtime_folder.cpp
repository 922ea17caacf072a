/*
 * Finds the per-user runtime folder by trying three candidate paths in turn and taking the first
 * that IsPrivateFolder accepts for the owner. DefaultRuntimeCandidates gathers the paths from the
 * environment and the effective user. ChooseRuntimeFolder tries them in order, creating the last
 * two when they are missing. RuntimeFolder joins the two.
 */
#include "fsys/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "fsys/folders.h"
#include "fsys/user_folders.h"

namespace vemaris::fsys {
namespace {

// Every caller passes a non-empty folder, since back() on an empty string is undefined.
std::string WithSlash(std::string folder) {
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

RuntimeCandidates DefaultRuntimeCandidates() {
    RuntimeCandidates c;
    if (const char* x = std::getenv("XDG_RUNTIME_DIR")) c.xdgRuntimeDir = x;
    c.sharedTemp = "/tmp/vemaris-" + std::to_string(::geteuid());
    if (const std::string cache = CacheHome(); !cache.empty()) c.cacheRun = cache + "/vemaris/run";
    return c;
}

std::string ChooseRuntimeFolder(const RuntimeCandidates& c, uid_t owner) {
    if (!c.xdgRuntimeDir.empty() && c.xdgRuntimeDir.front() == '/' && IsPrivateFolder(c.xdgRuntimeDir, owner))
        return WithSlash(c.xdgRuntimeDir);
    if (!c.sharedTemp.empty()) {
        (void)::mkdir(c.sharedTemp.c_str(), kPrivateFolderMode);  // whoever made it, the check decides
        if (IsPrivateFolder(c.sharedTemp, owner)) return WithSlash(c.sharedTemp);
    }
    if (!c.cacheRun.empty() && MakeFolderTree(c.cacheRun, kPrivateFolderMode) && IsPrivateFolder(c.cacheRun, owner))
        return WithSlash(c.cacheRun);
    return {};
}

std::string RuntimeFolder() { return ChooseRuntimeFolder(DefaultRuntimeCandidates(), ::geteuid()); }

}  // namespace vemaris::fsys
