#pragma once
// Message boxes. The core asks; the Qt implementation shows a QMessageBox, the fake records.
#include <string>

namespace vemaris::platform {

enum class MsgIcon { None, Stop, Exclamation, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class Messages {
public:
    virtual ~Messages() = default;
    virtual MsgAnswer show(const std::string& text, const std::string& caption, MsgIcon icon,
                           MsgButtons buttons) = 0;
};

} // namespace vemaris::platform
