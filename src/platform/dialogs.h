#pragma once
// Common dialogs behind one interface so tests answer them from a script.
// Each returns false when the user cancels; the out-values are then untouched.
#include <cstdint>
#include <string>

#include "platform/text.h"

namespace vemaris::platform {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Folder picker; `initial` is where it opens.
    virtual bool browseForFolder(const std::string& title, const std::string& initial,
                                 std::string& chosen) = 0;
    // File open dialog. `filter` uses the "desc|pattern|desc|pattern||" form.
    virtual bool openFile(const std::string& title, const std::string& initialPath,
                          const std::string& filter, const std::string& defaultExt,
                          std::string& chosen) = 0;
    // Font dialog that also offers colour, underline and strike-out; colour is 0x00BBGGRR.
    virtual bool chooseFont(LogFont& font, std::uint32_t& color) = 0;
    // Colour dialog opened on `color`.
    virtual bool chooseColor(std::uint32_t& color) = 0;
};

} // namespace vemaris::platform
