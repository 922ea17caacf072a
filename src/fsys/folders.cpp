#include "fsys/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vemaris::fsys {

bool MakeFolderTree(const std::string& folder, mode_t mode) {
    if (folder.empty()) return false;
    // Each level in turn; one that already exists (as anything) is left for the final check.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1)) {
        if (folder[at - 1] == '/') continue;  // "//" names the same folder as "/"
        (void)::mkdir(folder.substr(0, at).c_str(), mode);
    }
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPrivateFolder(const std::string& path, uid_t owner) {
    // Opened without following a link, then examined through the descriptor, so the folder
    // looked at is the one that is there, not one swapped in between two calls. A trailing
    // "/" would make open() follow a link after all.
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == owner && (st.st_mode & 0777) == 0700;
    ::close(fd);
    return ok;
}

}  // namespace vemaris::fsys
