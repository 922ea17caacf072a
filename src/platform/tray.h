#pragma once
// The notification-area icon. Mouse events come up as the Windows mouse-message numbers the
// tray handler switches on.
#include <cstdint>
#include <functional>
#include <string>

namespace vemaris::platform {

constexpr int kTrayIconId = 2922;
constexpr std::uint32_t kTrayNotifyMessage = 0x0400 + 1000;  // WM_USER + 1000
constexpr std::uint32_t kMouseLeftDoubleClick = 0x0203;      // WM_LBUTTONDBLCLK
constexpr std::uint32_t kMouseRightButtonUp = 0x0205;        // WM_RBUTTONUP

class TrayIcon {
public:
    using Handler = std::function<void(std::uint32_t mouseMessage)>;
    virtual ~TrayIcon() = default;
    // `icon` is an icon resource number (128, 134, 138, ...). The tooltip is shown as given;
    // keeping it within 63 bytes is the caller's rule.
    virtual bool add(int icon, const std::string& tooltip) = 0;
    virtual bool modify(int icon, const std::string& tooltip) = 0;
    virtual bool remove() = 0;
    // A passing message (balloon) from the icon; false when no icon is shown.
    virtual bool showMessage(const std::string& title, const std::string& text) = 0;
    virtual void setHandler(Handler handler) = 0;
};

} // namespace vemaris::platform
