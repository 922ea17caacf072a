/*
 * Tracks the tray icon's shown state along with every call made to it. add() shows the icon when
 * result is true; modify() and showMessage() take effect, and succeed, only while the icon is
 * shown; remove() reports whether it was shown. click() hands a mouse message to the handler as if
 * the user had clicked.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/tray.h"

namespace vemaris::platform::fake {

class FakeTray : public TrayIcon {
public:
    struct Call {
        std::string op;  // "add", "modify", "remove", "message"
        int icon;
        std::string tooltip;
    };
    std::vector<Call> calls;
    bool shown = false;
    int icon = 0;
    std::string tooltip;
    bool result = true;
    Handler handler;

    bool add(int i, const std::string& t) override {
        calls.push_back({"add", i, t});
        shown = result;
        // Icon and tooltip are stored even when add() fails, unlike in modify().
        icon = i, tooltip = t;
        return result;
    }
    bool modify(int i, const std::string& t) override {
        calls.push_back({"modify", i, t});
        if (shown) icon = i, tooltip = t;
        return shown;
    }
    bool remove() override {
        calls.push_back({"remove", 0, {}});
        bool was = shown;
        shown = false;
        return was;
    }
    struct Message {
        std::string title, text;
    };
    std::vector<Message> messages;
    bool showMessage(const std::string& title, const std::string& text) override {
        calls.push_back({"message", 0, {}});
        if (shown) messages.push_back({title, text});
        return shown;
    }
    void setHandler(Handler h) override { handler = std::move(h); }
    // Test side: the user clicks.
    void click(std::uint32_t mouseMessage) {
        if (handler) handler(mouseMessage);
    }
};

} // namespace vemaris::platform::fake
