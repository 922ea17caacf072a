/*
 * Answers system-information queries with four plain strings that a test may overwrite before the
 * code reads them; each getter returns a copy of its field.
 */
#pragma once
#include <string>

#include "platform/sysinfo.h"

namespace vemaris::platform::fake {

class FakeSystemInfo : public SystemInfo {
public:
    std::string user = "taro", computer = "DESK01", pretty = "Debian GNU/Linux 12 (bookworm)",
                kernel = "6.1.0-18-amd64";
    std::string userName() const override { return user; }
    std::string computerName() const override { return computer; }
    std::string osPrettyName() const override { return pretty; }
    std::string kernelRelease() const override { return kernel; }
};

} // namespace vemaris::platform::fake
