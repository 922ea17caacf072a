#pragma once
// Shared pieces of the shell's offscreen tests: the application object, a scratch folder, and
// recorders for the keyboard hook and the settings sheet.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/key_hook.h"
#include "shell/settings_sheet.h"
#include "../support/qt_app.h"

namespace vemaris::shell::test {

using vemaris::test::App;

struct HookCall {
    std::string op;  // "setHotKey", "start", "end"
    int a = 0, b = 0, c = 0;
    bool operator==(const HookCall&) const = default;
};

class RecordingHook : public KeyHook {
public:
    std::vector<HookCall> calls;
    void setHotKey(int mode, std::uint16_t vk, std::uint16_t mods) override {
        calls.push_back({"setHotKey", mode, vk, mods});
    }
    void start(platform::WindowId w) override { calls.push_back({"start", static_cast<int>(w), 0, 0}); }
    void end() override { calls.push_back({"end", 0, 0, 0}); }
    std::function<void()> unavailable;  // what the main window asked to hear
    void setUnavailableHandler(std::function<void()> h) override { unavailable = std::move(h); }
};

// Answers with a script: `edit` changes the working copy, `answerOk` says OK or Cancel.
class ScriptedSheet : public SettingsSheetRunner {
public:
    int runs = 0;
    bool answerOk = true;
    int numberCleared = 0;
    bool lastTopmost = false;
    std::string lastCaption;
    std::function<void(AppSettings&)> edit;
    std::function<void()> whileOpen;
    bool run(QWidget*, const std::string& caption, bool topmost, AppSettings& settings, int& cleared) override {
        ++runs;
        lastCaption = caption;
        lastTopmost = topmost;
        if (edit) edit(settings);
        if (whileOpen) whileOpen();
        cleared = numberCleared;
        return answerOk;
    }
};

}  // namespace vemaris::shell::test
