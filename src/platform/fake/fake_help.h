#pragma once
#include <vector>

#include "platform/help.h"

namespace vemaris::platform::fake {

class FakeHelp : public Help {
public:
    std::vector<int> contexts;  // each context shown; -1 for the index
    bool showContext(int c) override { contexts.push_back(c); return true; }
    bool showIndex() override { contexts.push_back(-1); return true; }
};

} // namespace vemaris::platform::fake
