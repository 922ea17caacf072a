#pragma once
// Folders the program needs from the system.
#include <string>

namespace vemaris::platform {

class Files {
public:
    virtual ~Files() = default;
    // The user's private temporary folder, ending with "/".
    virtual std::string tempFolder() = 0;
    // Full path of the running executable.
    virtual std::string executablePath() = 0;
    // True when `path` lies on a removable device.
    virtual bool isRemovable(const std::string& path) = 0;
};

} // namespace vemaris::platform
