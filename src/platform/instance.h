#pragma once
// Single instance: a lock named after the executable, held for the life of the process.
#include <string>

namespace vemaris::platform {

class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // True when this process now holds the lock `name`; false when another process has it.
    virtual bool acquire(const std::string& name) = 0;
};

} // namespace vemaris::platform
