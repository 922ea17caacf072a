#pragma once
// Help pages opened in the desktop's browser.
namespace vemaris::platform {

class Help {
public:
    virtual ~Help() = default;
    virtual bool showContext(int context) = 0;  // the page of one context number
    virtual bool showIndex() = 0;                // the default topic
};

} // namespace vemaris::platform
