#include "fsys/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace vemaris::fsys {
namespace {

// Symbolic links followed before giving up, as the kernel's own limit for a path.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t CurrentUmask() {
    // Read, not set: calling umask() to look would race with other threads creating files.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

// Whether this user may write the existing file. The owner's write bit is looked at first:
// root's access() says yes to any file, yet an owner who made a file read-only meant it.
bool MayWrite(const std::string& path, const struct stat& st) {
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0) return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t size, WriteCall write) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FollowLinks(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::vector<char> target(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
        ssize_t n = 0;
        // The size lstat gives may be stale (or 0 on some file systems): grow until it fits.
        while ((n = ::readlink(at.c_str(), target.data(), target.size())) >= 0 &&
               static_cast<std::size_t>(n) == target.size())
            target.resize(target.size() * 2);
        if (n <= 0) return {};
        std::string next(target.data(), static_cast<std::size_t>(n));
        at = next.front() == '/' ? next : FolderOf(at) + "/" + next;
    }
    return {};  // a loop, or a chain longer than the system would follow
}

bool ReplaceFile(const std::string& path, const std::function<bool(int fd)>& produce) {
    const std::string target = FollowLinks(path);
    if (target.empty()) return false;

    mode_t mode = 0;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (!MayWrite(target, old)) return false;
        mode = old.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = 0666 & ~CurrentUmask();
    } else {
        return false;
    }

    std::string temp = target + ".XXXXXX";
    Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return false;
    const bool ok = ::fchmod(fd.get(), mode) == 0 && produce(fd.get()) && ::fsync(fd.get()) == 0 && fd.close() &&
                    ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        fd.close();
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the content already is.
    Descriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view content) {
    return ReplaceFile(path, [content](int fd) { return WriteAll(fd, content.data(), content.size()); });
}

}  // namespace vemaris::fsys
