#pragma once
// Which kind of device a path lies on, in the numbering the save settings page checks
// (2 = removable). Found from the mount table and the block devices' sysfs entries; both
// roots are parameters so tests can point them at a prepared tree.
#include <string>
#include <string_view>
#include <vector>

namespace vemaris {

enum DriveType : int {
    kDriveUnknown = 0,    // the mount table cannot be read
    kDriveNoRootDir = 1,  // no mount holds the path
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveRamDisk = 6,
};

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;  // escapes such as \040 decoded
    std::string fsType;
};

// Lines of /proc/<pid>/mountinfo; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

class DriveTypeProbe {
public:
    explicit DriveTypeProbe(std::string procRoot = "/proc", std::string sysRoot = "/sys");

    // The type of the device holding `path` (made absolute and resolved as far as it exists).
    // A path that does not exist yet still gets the type of the mount it would be created on.
    DriveType typeOf(const std::string& path) const;

private:
    bool isRemovable(unsigned major, unsigned minor) const;

    std::string procRoot_;
    std::string sysRoot_;
};

} // namespace vemaris
