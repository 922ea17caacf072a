/*
 * Turns the capture-key setting into desktop-portal shortcuts and relays their activations to the
 * main window through the notify channel. setHotKey binds the shortcuts CaptureShortcuts builds,
 * start records the window to notify and starts the portal session, and end stops it. The capture
 * shortcut posts 0 and the window shortcut posts kVkMenu, as the X hook reports a held Alt; the
 * portal's unavailable signal calls the handler given to setUnavailableHandler, if any.
 */
#include "shell/portal_key_hook.h"

#include <xkbcommon/xkbcommon.h>

#include <array>

#include "settings/settings.h"
#include "triggers/vk_keysym_table.h"

namespace vemaris::shell {

QList<platform::qt::PortalShortcut> CaptureShortcuts(int keyMode, std::uint16_t virtualKey, std::uint16_t modifiers) {
    const QString describe = QStringLiteral("キャプチャー");
    const QString print = QStringLiteral("Print");
    // Windows-standard keys ask for two shortcuts, Print and Alt+Print; every mode other than the
    // user key asks for Print alone.
    if (keyMode == kKeyWindowsStandard)
        return {{QLatin1String(kShortcutCapture), describe, print},
                {QLatin1String(kShortcutCaptureWindow), QStringLiteral("アクティブウィンドウのキャプチャー"),
                 QStringLiteral("ALT+") + print}};
    if (keyMode != kKeyUserHotKey) return {{QLatin1String(kShortcutCapture), describe, print}};

    const std::uint32_t keysym = KeysymForVirtualKey(virtualKey, (modifiers & kHotKeyExtended) != 0);
    std::array<char, 64> name{};
    // An unknown virtual key (keysym 0), or a keysym xkb cannot name, yields no shortcut at all.
    if (keysym == 0 || xkb_keysym_get_name(keysym, name.data(), name.size()) <= 0) return {};
    QString trigger;
    // Modifiers are written in the order Ctrl, Alt, Shift: control and shift with keysym name "c"
    // give "CTRL+SHIFT+c".
    if (modifiers & kHotKeyControl) trigger += QStringLiteral("CTRL+");
    if (modifiers & kHotKeyAlt) trigger += QStringLiteral("ALT+");
    if (modifiers & kHotKeyShift) trigger += QStringLiteral("SHIFT+");
    trigger += QString::fromLatin1(name.data());
    return {{QLatin1String(kShortcutCapture), describe, trigger}};
}

namespace {

class PortalKeyHook : public KeyHook {
public:
    explicit PortalKeyHook(platform::NotifyChannel& notify) : notify_(notify) {
        QObject::connect(&shortcuts_, &platform::qt::PortalShortcuts::activated, &shortcuts_, [this](const QString& id) {
            const bool alt = id == QLatin1String(kShortcutCaptureWindow);
            if (alt || id == QLatin1String(kShortcutCapture)) notify_.post(window_, alt ? kVkMenu : 0u, 0u);
        });
        QObject::connect(&shortcuts_, &platform::qt::PortalShortcuts::unavailable, &shortcuts_, [this] {
            if (unavailable_) unavailable_();
        });
    }
    void setHotKey(int keyMode, std::uint16_t virtualKey, std::uint16_t modifiers) override {
        shortcuts_.bind(CaptureShortcuts(keyMode, virtualKey, modifiers));
    }
    void start(platform::WindowId window) override {
        // Set before the session starts, since activations post to this window; before start it is
        // kNoWindow.
        window_ = window;
        shortcuts_.start();
    }
    void end() override { shortcuts_.stop(); }
    void setUnavailableHandler(std::function<void()> handler) override { unavailable_ = std::move(handler); }

private:
    platform::NotifyChannel& notify_;
    platform::qt::PortalShortcuts shortcuts_;
    platform::WindowId window_ = platform::kNoWindow;
    std::function<void()> unavailable_;
};

}  // namespace

std::unique_ptr<KeyHook> MakePortalKeyHook(platform::NotifyChannel& notify) {
    return std::make_unique<PortalKeyHook>(notify);
}

}  // namespace vemaris::shell
