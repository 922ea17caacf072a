#include "shell/key_hook.h"

#include <string_view>

#include "keytap/keytap.h"
#include "platform/notify.h"
#include "triggers/vk_keysym_table.h"

static_assert(std::string_view(KEYTAP_MESSAGE) == vemaris::platform::kNotifyMessageName);
static_assert(std::string_view(KEYTAP_BUSY_MESSAGE) == vemaris::platform::kKeyBusyMessageName);
// The library reports a held Alt with the code the main window tests for.
static_assert(KEYTAP_ALT_HELD == vemaris::kVkMenu);

namespace vemaris::shell {

namespace {
class KeytapHook : public KeyHook {
public:
    // The results are not looked at: a hook that cannot start simply reports nothing.
    void setHotKey(int keyMode, std::uint16_t virtualKey, std::uint16_t modifiers) override {
        SetHotKey(keyMode, virtualKey, modifiers);
    }
    void start(platform::WindowId window) override { HookStart(window); }
    void end() override { HookEnd(); }
};
}  // namespace

std::unique_ptr<KeyHook> MakeKeytapHook() { return std::make_unique<KeytapHook>(); }

}  // namespace vemaris::shell
