/*
 * Gives fixed temp and executable paths that a test may change, and counts a path as removable
 * when it starts with any listed prefix.
 */
#pragma once
#include <set>
#include <string>

#include "platform/files.h"

namespace vemaris::platform::fake {

class FakeFiles : public Files {
public:
    std::string temp = "/tmp/vemaris-test/";
    std::string exe = "/opt/vemaris/Vemaris";
    std::set<std::string> removablePrefixes;  // paths under these are removable

    std::string tempFolder() override { return temp; }
    std::string executablePath() override { return exe; }
    bool isRemovable(const std::string& path) override {
        // This is a plain string-prefix test, so "/media/usb" also matches "/media/usb2/x".
        for (auto& p : removablePrefixes)
            if (path.compare(0, p.size(), p) == 0) return true;
        return false;
    }
};

} // namespace vemaris::platform::fake
