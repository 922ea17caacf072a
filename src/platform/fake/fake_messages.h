/*
 * Logs every message box and returns the queued answers in order; once they run out, it answers
 * Yes for yes/no boxes and Ok for the rest.
 */
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace vemaris::platform::fake {

class FakeMessages : public Messages {
public:
    struct Shown {
        std::string text, caption;
        MsgIcon icon;
        MsgButtons buttons;
    };
    std::vector<Shown> shown;
    std::deque<MsgAnswer> answers;  // next answers; Ok (or Yes) when empty

    MsgAnswer show(const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons) override {
        shown.push_back({text, caption, icon, buttons});
        // A queued answer is returned as it is, even when the box does not offer that button, for
        // example Cancel for an Ok box.
        if (!answers.empty()) {
            MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes
                                                                                 : MsgAnswer::Ok;
    }
};

} // namespace vemaris::platform::fake
