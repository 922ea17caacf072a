#pragma once
// Help pages opened in the desktop's browser.
namespace vemaris::platform {

// The context number of a dialog's help topic: this plus the dialog's resource id, as the
// original class library numbered them (the help pages are named after these numbers).
inline constexpr int kHelpContextBase = 0x20000;

class Help {
public:
    virtual ~Help() = default;
    virtual bool showContext(int context) = 0;  // the page of one context number
    virtual bool showIndex() = 0;                // the default topic
};

} // namespace vemaris::platform
