#include "capture/drive_type.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vemaris {

namespace fs = std::filesystem;

namespace {

// Files under /proc report size 0, so read until the end instead of by size.
std::string ReadWholeFile(const fs::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    std::string text;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    return text;
}

// mountinfo writes blank, tab, newline and backslash in mount points as \ooo.
std::string DecodeOctalEscapes(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            unsigned value = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + 3, value, 8);
            if (ec == std::errc() && end == digits.data() + 3 && value < 256) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool ParseNumber(std::string_view text, unsigned& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// True when `path` equals `mountPoint` or lies below it.
bool IsUnder(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/") return !path.empty() && path.front() == '/';
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

bool IsRemoteFs(const std::string& type) {
    static constexpr std::array kRemote = {"nfs",  "nfs4",      "cifs",        "smb3", "smbfs",
                                           "9p",   "ceph",      "fuse.sshfs",  "afs",  "davfs",
                                           "fuse.rclone", "glusterfs"};
    for (const char* r : kRemote)
        if (type == r) return true;
    return false;
}

} // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mountpoint options [optional...] - fstype source super
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, word;
        if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) continue;
        bool dash = false;
        while (fields >> word) {
            if (word == "-") {
                dash = true;
                break;
            }
        }
        std::string fsType;
        if (!dash || !(fields >> fsType)) continue;
        const auto colon = device.find(':');
        MountEntry entry;
        if (colon == std::string::npos ||
            !ParseNumber(std::string_view(device).substr(0, colon), entry.major) ||
            !ParseNumber(std::string_view(device).substr(colon + 1), entry.minor))
            continue;
        entry.mountPoint = DecodeOctalEscapes(mountPoint);
        entry.fsType = fsType;
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

DriveTypeProbe::DriveTypeProbe(std::string procRoot, std::string sysRoot)
    : procRoot_(std::move(procRoot)), sysRoot_(std::move(sysRoot)) {}

DriveType DriveTypeProbe::typeOf(const std::string& path) const {
    bool ok = false;
    const std::string table = ReadWholeFile(fs::path(procRoot_) / "self/mountinfo", ok);
    if (!ok) return kDriveUnknown;
    if (path.empty()) return kDriveNoRootDir;

    std::error_code ec;
    fs::path where = fs::absolute(path, ec);
    if (ec) return kDriveNoRootDir;
    const fs::path resolved = fs::weakly_canonical(where, ec);
    where = ec ? where.lexically_normal() : resolved;
    std::string text = where.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();

    // The last entry of the longest matching mount point wins: later mounts cover earlier ones.
    const std::vector<MountEntry> mounts = ParseMountInfo(table);
    const MountEntry* best = nullptr;
    for (const MountEntry& m : mounts) {
        if (IsUnder(text, m.mountPoint) &&
            (best == nullptr || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    }
    if (best == nullptr) return kDriveNoRootDir;
    if (IsRemoteFs(best->fsType)) return kDriveRemote;
    if (best->fsType == "tmpfs" || best->fsType == "ramfs") return kDriveRamDisk;
    return isRemovable(best->major, best->minor) ? kDriveRemovable : kDriveFixed;
}

bool DriveTypeProbe::isRemovable(unsigned major, unsigned minor) const {
    // /sys/dev/block/M:m leads to the device; a partition's "removable" flag is its disk's.
    std::error_code ec;
    const fs::path link =
        fs::path(sysRoot_) / "dev/block" / (std::to_string(major) + ":" + std::to_string(minor));
    fs::path device = fs::canonical(link, ec);
    if (ec) return false;
    if (fs::exists(device / "partition", ec)) device = device.parent_path();
    bool ok = false;
    const std::string flag = ReadWholeFile(device / "removable", ok);
    return ok && !flag.empty() && flag.front() == '1';
}

} // namespace vemaris
