/*
 * Grants any lock name the test has not listed in heldElsewhere, and logs every name asked for,
 * repeats included.
 */
#pragma once
#include <set>
#include <string>
#include <vector>

#include "platform/instance.h"

namespace vemaris::platform::fake {

class FakeInstanceLock : public InstanceLock {
public:
    std::set<std::string> heldElsewhere;  // names another process already holds
    std::vector<std::string> asked;
    bool acquire(const std::string& name) override {
        asked.push_back(name);
        return heldElsewhere.count(name) == 0;
    }
};

} // namespace vemaris::platform::fake
