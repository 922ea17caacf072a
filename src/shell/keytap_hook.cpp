#include "shell/key_hook.h"

#ifdef VEMARIS_HAVE_KEYTAP
#include <string_view>

#include "keytap/keytap.h"
#include "platform/notify.h"

static_assert(std::string_view(KEYTAP_MESSAGE) == vemaris::platform::kNotifyMessageName);
static_assert(std::string_view(KEYTAP_BUSY_MESSAGE) == vemaris::platform::kKeyBusyMessageName);
#endif

namespace vemaris::shell {

namespace {
class KeytapHook : public KeyHook {
public:
    // The results are not looked at: a hook that cannot start simply reports nothing.
    void setHotKey(int keyMode, std::uint16_t virtualKey, std::uint16_t modifiers) override {
#ifdef VEMARIS_HAVE_KEYTAP
        SetHotKey(keyMode, virtualKey, modifiers);
#else
        (void)keyMode, (void)virtualKey, (void)modifiers;
#endif
    }
    void start(platform::WindowId window) override {
#ifdef VEMARIS_HAVE_KEYTAP
        HookStart(window);
#else
        (void)window;
#endif
    }
    void end() override {
#ifdef VEMARIS_HAVE_KEYTAP
        HookEnd();
#endif
    }
};
}  // namespace

std::unique_ptr<KeyHook> MakeKeytapHook() { return std::make_unique<KeytapHook>(); }

}  // namespace vemaris::shell
