/*
 * Linux versions of the machine facts, the local clock, file queries and a single-instance lock.
 * Each fact falls back to a plain value instead of failing: the OS name, an empty host name, the
 * user from $USER. FlockInstanceLock keeps its file descriptor open for its whole life, because
 * the lock lasts only while the descriptor does.
 */
#include "platform/x11/posix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

namespace vemaris::platform::posix {

namespace {
// A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

std::string prettyNameFromOsRelease(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Only a line that starts with the key counts, and the first such line wins.
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string v = line.substr(12);
        while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
        // After the quotes go, backslashes drop: "A \"B\"" becomes A "B".
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        std::string out;  // shell-style backslash escapes
        for (std::size_t i = 0; i < v.size(); ++i) {
            // A lone backslash at the very end is kept.
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            out += v[i];
        }
        return out;
    }
    return {};
}

CaptureTime SystemClock::now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&secs, &tm);
    CaptureTime t;
    // tm counts years from 1900 and months from 0; a weekday of 0 is Sunday.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.weekday = tm.tm_wday;
    t.milliseconds = static_cast<int>((duration_cast<milliseconds>(now.time_since_epoch()) % 1000).count());
    return t;
}

std::string PosixSystemInfo::userName() const {
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    // $USER is used only when the password lookup fails or finds no entry.
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found) return found->pw_name;
    const char* u = std::getenv("USER");
    return u ? u : "";
}

std::string PosixSystemInfo::computerName() const {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less keeps a final zero, since a cut name may not be terminated.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string PosixSystemInfo::osPrettyName() const {
    std::string s = prettyNameFromOsRelease(readFile(osRelease_));
    // /usr/lib/os-release is tried only for the default path; any other path without a name gives
    // "Linux".
    if (s.empty() && osRelease_ == "/etc/os-release")
        s = prettyNameFromOsRelease(readFile("/usr/lib/os-release"));
    return s.empty() ? "Linux" : s;
}

std::string PosixSystemInfo::kernelRelease() const {
    struct utsname u {};
    return uname(&u) == 0 ? u.release : "";
}

std::string PosixFiles::executablePath() {
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

bool PosixFiles::isRemovable(const std::string& path) {
    // The device of the nearest existing ancestor, then its disk's "removable" flag.
    std::string p = path.empty() ? "/" : path;
    struct stat st {};
    // Walks up to the nearest existing folder: /media/usb/new/f becomes /media/usb/new, then
    // /media/usb. A relative name with no slash gives false.
    while (stat(p.c_str(), &st) != 0) {
        auto slash = p.find_last_of('/');
        if (slash == std::string::npos) return false;
        p = slash == 0 ? "/" : p.substr(0, slash);
        // Without this check, a failing "/" would loop for ever, because its parent is "/" again.
        if (p == "/" && stat(p.c_str(), &st) != 0) return false;
    }
    const std::string dev = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                            std::to_string(minor(st.st_dev));
    char* real = realpath(dev.c_str(), nullptr);
    if (!real) return false;
    std::string sys = real;
    std::free(real);
    // A partition's sysfs folder has a "partition" file; its parent folder is the whole disk,
    // which holds "removable" (sda1 becomes sda).
    if (access((sys + "/partition").c_str(), F_OK) == 0) sys = sys.substr(0, sys.find_last_of('/'));
    return readFile(sys + "/removable").rfind('1', 0) == 0;
}

FlockInstanceLock::~FlockInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FlockInstanceLock::acquire(const std::string& name) {
    // A second call while the lock is held returns true.
    if (fd_ >= 0) return true;
    const std::string dir = folder_();
    // For example "a/b" becomes a_b.lock. folder_() must end in '/', since the name is appended to
    // it directly.
    std::string safe = name;  // a name never steps out of the folder
    for (char& c : safe)
        if (c == '/') c = '_';
    if (dir.empty() || safe.empty()) return true;  // nothing to lock on: run as the only copy
    int fd = ::open((dir + safe + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    // Only EWOULDBLOCK means another copy holds the lock, which gives false; any other error runs
    // as the only copy.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    fd_ = fd;
    return true;
}

} // namespace vemaris::platform::posix
