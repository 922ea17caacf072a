#pragma once
// Facts about the machine and the user that stamps and paths need.
#include <string>

namespace vemaris::platform {

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual std::string userName() const = 0;        // log-on name of the effective user
    virtual std::string computerName() const = 0;    // host name
    virtual std::string osPrettyName() const = 0;    // PRETTY_NAME of /etc/os-release
    virtual std::string kernelRelease() const = 0;   // uname -r, e.g. "6.1.0-18-amd64"
};

} // namespace vemaris::platform
