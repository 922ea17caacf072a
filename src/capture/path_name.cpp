#include "capture/path_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "fsys/folders.h"
#include "platform/dialogs.h"

namespace vemaris {

std::string FolderPart(const std::string& path, bool stripLastWhenNoDot) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return stripLastWhenNoDot ? path.substr(0, slash) : path;
    if (dot > slash) return path.substr(0, slash);
    return path;
}

std::string FileTitle(const std::string& path, bool keepExtension) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (slash == std::string::npos) {
        return keepExtension || dot == std::string::npos ? path : path.substr(0, dot);
    }
    if (slash + 1 == path.size()) return {};
    if (keepExtension || dot == std::string::npos || dot < slash) return path.substr(slash + 1);
    return path.substr(slash + 1, dot - slash - 1);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CreateFolderTree(const std::string& path) {
    const auto lastSlash = path.rfind('/');
    if (lastSlash == std::string::npos) return true;
    // Where the last folder stands is what every earlier attempt's outcome comes down to.
    return fsys::MakeFolderTree(path.substr(0, lastSlash + 1), fsys::kOutputFolderMode);
}

bool EnsureFolder(const std::string& path) {
    const std::string folder = FolderPart(path, true);
    if (folder.empty()) return true;
    return CreateFolderTree(folder + '/');
}

bool DeleteFileSilently(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

std::string CPathName::BrowseStartPath() const {
    std::string start = path_;
    const auto slash = start.rfind('/');
    const auto dot = start.rfind('.');
    if (std::count(start.begin(), start.end(), '/') > 1 && dot != std::string::npos &&
        dot > slash)
        start.erase(slash);
    // The root keeps its "/": an empty start would lose the place entirely.
    if (start.size() > 1 && start.back() == '/') start.pop_back();
    return start;
}

std::string CPathName::BrowseForFolder(platform::Dialogs& dialogs) const {
    std::string chosen;
    if (!dialogs.browseForFolder(std::string(), BrowseStartPath(), chosen)) return {};
    return chosen;
}

} // namespace vemaris
