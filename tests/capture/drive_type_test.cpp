/*
 * Checks that mountinfo text is parsed into device, mount point and filesystem type, and that a
 * path's drive type follows the mount that holds it. DriveTypeOnFakeSystem builds a small proc and
 * sys tree in a temp folder and points a DriveTypeProbe at it. The last test runs against the real
 * machine through CPathName.
 */
#include "capture/drive_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "capture/path_name.h"

namespace vemaris {
namespace {

namespace fs = std::filesystem;

// Eight lines, of which six are valid: one line has no fields and one has a non-numeric device id.
// The stick's mount point uses the \040 escape for a space, and the tmpfs line carries two
// optional fields before the "-" separator.
constexpr const char* kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "30 22 8:17 / /media/taro/USB\\040STICK rw,nosuid,nodev shared:5 - vfat /dev/sdb1 rw\n"
    "31 22 0:40 / /mnt/share rw,relatime - nfs4 server:/export rw\n"
    "32 22 0:41 / /run/user/1000 rw,nosuid shared:9 master:2 - tmpfs tmpfs rw,size=100k\n"
    "33 22 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
    "34 22 259:1 / /data rw - ext4 /dev/nvme0n1p1 rw\n"
    "this line is broken\n"
    "35 22 x:y / /bad rw - ext4 /dev/bad rw\n";

TEST(ParseMountInfo, ReadsDeviceMountPointAndType) {
    const auto mounts = ParseMountInfo(kMountInfo);
    // The two malformed lines are dropped, not reported.
    ASSERT_EQ(mounts.size(), 6u);
    EXPECT_EQ(mounts[1].major, 8u);
    EXPECT_EQ(mounts[1].minor, 17u);
    EXPECT_EQ(mounts[1].mountPoint, "/media/taro/USB STICK");
    EXPECT_EQ(mounts[1].fsType, "vfat");
    EXPECT_EQ(mounts[3].mountPoint, "/run/user/1000");  // optional fields skipped
    EXPECT_EQ(mounts[3].fsType, "tmpfs");
}

// A small /proc and /sys: sda is a fixed disk, sdb a USB stick, sr0 an optical drive (a whole
// disk with no partition), nvme0n1 a fixed disk reached through its partition.
class DriveTypeOnFakeSystem : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vemaris-drive-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "proc/self");
        std::ofstream(root_ / "proc/self/mountinfo") << kMountInfo;
        // The arguments are the major:minor id, the disk folder under sys/devices, the partition
        // folder (empty for a whole disk) and the removable flag.
        addBlock("8:1", "pci/ata1/block/sda", "sda1", "0");
        addBlock("8:17", "pci/usb1/block/sdb", "sdb1", "1");
        addBlock("11:0", "pci/ata2/block/sr0", "", "1");
        addBlock("259:1", "pci/nvme/block/nvme0n1", "nvme0n1p1", "0");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void addBlock(const std::string& id, const std::string& disk, const std::string& part,
                  const char* removable) {
        const fs::path diskDir = root_ / "sys/devices" / disk;
        fs::create_directories(diskDir);
        std::ofstream(diskDir / "removable") << removable << "\n";
        // For a partition the link points at the partition folder, with removable one level up;
        // for sr0 it points at the disk folder itself.
        fs::path target = diskDir;
        if (!part.empty()) {
            target = diskDir / part;
            fs::create_directories(target);
            std::ofstream(target / "partition") << "1\n";
        }
        fs::create_directories(root_ / "sys/dev/block");
        // The link is named by major:minor, matching the ids in the mountinfo table.
        fs::create_directory_symlink(target, root_ / "sys/dev/block" / id);
    }
    DriveTypeProbe probe() const {
        return DriveTypeProbe((root_ / "proc").string(), (root_ / "sys").string());
    }

    fs::path root_;
};

TEST_F(DriveTypeOnFakeSystem, TypeOfTheMountHoldingThePath) {
    struct Case {
        const char* path;
        DriveType type;
    };
    // Matching works on whole path components and resolves ".." lexically, so "USB STICK/../x"
    // climbs out to the root ext4 mount and is fixed. A missing subfolder still matches its mount,
    // nfs4 counts as remote, tmpfs as a RAM disk, and an empty path gives kDriveNoRootDir.
    const Case cases[] = {
        {"/media/taro/USB STICK", kDriveRemovable},
        {"/media/taro/USB STICK/", kDriveRemovable},
        {"/media/taro/USB STICK/shots/2024", kDriveRemovable},  // not there yet
        {"/media/taro/USB STICK/a/../b", kDriveRemovable},
        {"/media/taro/USB STICKER/shots", kDriveFixed},  // a longer name is another folder
        {"/media/taro/USB STICK/../x", kDriveFixed},
        {"/home/taro/pics", kDriveFixed},
        {"//home/taro/pics", kDriveFixed},
        {"/data/shots", kDriveFixed},
        {"/media/cd/x", kDriveRemovable},
        {"/mnt/share/shots", kDriveRemote},
        {"/run/user/1000/VM-TEMP.bmp", kDriveRamDisk},
        {"", kDriveNoRootDir},
    };
    const DriveTypeProbe p = probe();
    for (const Case& c : cases) EXPECT_EQ(p.typeOf(c.path), c.type) << c.path;
    EXPECT_EQ(CPathName("/media/taro/USB STICK/shots").GetDriveType(p), kDriveRemovable);
}

TEST_F(DriveTypeOnFakeSystem, UnreadableTablesAreNotRemovable) {
    // With no readable mountinfo the result is unknown; with mountinfo but no sys entry the device
    // counts as fixed.
    EXPECT_EQ(DriveTypeProbe((root_ / "nowhere").string(), (root_ / "sys").string())
                  .typeOf("/media/taro/USB STICK"),
              kDriveUnknown);
    // A device with no sysfs entry counts as fixed.
    EXPECT_EQ(DriveTypeProbe((root_ / "proc").string(), (root_ / "nosys").string())
                  .typeOf("/media/taro/USB STICK"),
              kDriveFixed);
}

TEST(DriveType, ThisMachineHasARootMount) {
    // Only checks that the real root gives a definite result, not which type it is.
    const DriveType t = CPathName("/").GetDriveType();
    EXPECT_NE(t, kDriveUnknown);
    EXPECT_NE(t, kDriveNoRootDir);
}

} // namespace
} // namespace vemaris
