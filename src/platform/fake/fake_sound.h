#pragma once
#include <string>
#include <vector>

#include "platform/sound.h"

namespace vemaris::platform::fake {

class FakeSound : public Sound {
public:
    std::vector<std::string> log;  // "play <path>", "close", "beep" in call order
    std::string playing;           // "" when nothing is open
    bool result = true;

    bool play(const std::string& p) override {
        log.push_back("play " + p);
        playing = result ? p : std::string();
        return result;
    }
    void close() override {
        log.push_back("close");
        playing.clear();
    }
    void beep() override { log.push_back("beep"); }
};

} // namespace vemaris::platform::fake
