#pragma once
// The plain POSIX services: system facts, the clock, folders and the single-instance lock.
#include <functional>
#include <string>

#include "fsys/runtime_folder.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "platform/sysinfo.h"

namespace vemaris::platform::posix {

class PosixSystemInfo : public SystemInfo {
public:
    // `osRelease` is the os-release file to read (tests point it elsewhere).
    explicit PosixSystemInfo(std::string osRelease = "/etc/os-release") : osRelease_(std::move(osRelease)) {}
    std::string userName() const override;
    std::string computerName() const override;
    std::string osPrettyName() const override;
    std::string kernelRelease() const override;

private:
    std::string osRelease_;
};

// The system's wall clock in the local time zone.
class SystemClock : public Clock {
public:
    CaptureTime now() const override;
};

class PosixFiles : public Files {
public:
    std::string tempFolder() override { return fsys::RuntimeFolder(); }
    std::string executablePath() override;
    bool isRemovable(const std::string& path) override;
};

// flock on "<runtime folder><name>.lock"; the descriptor stays open for the life of the
// process (or of this object).
class FlockInstanceLock : public InstanceLock {
public:
    // `folder` gives the folder to lock in, ending with "/" ("" when there is none).
    explicit FlockInstanceLock(std::function<std::string()> folder = fsys::RuntimeFolder)
        : folder_(std::move(folder)) {}
    ~FlockInstanceLock() override;
    FlockInstanceLock(const FlockInstanceLock&) = delete;
    FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;
    bool acquire(const std::string& name) override;

private:
    std::function<std::string()> folder_;
    int fd_ = -1;
};

// PRETTY_NAME of os-release text; "" when absent.
std::string prettyNameFromOsRelease(const std::string& text);

} // namespace vemaris::platform::posix
