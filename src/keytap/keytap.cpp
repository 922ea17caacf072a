// The capture-key watch: one thread with its own X connection holds passive key grabs on the
// root window and turns each press into a ClientMessage for the main window. The thread sleeps
// in poll() on the X socket and an eventfd, so SetHotKey and HookEnd can wake it at any time.
#include "keytap/keytap.h"

#include "triggers/vk_keysym_table.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using vemaris::kHotKeyAlt;
using vemaris::kHotKeyControl;
using vemaris::kHotKeyExtended;
using vemaris::kHotKeyShift;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct KeyChoice {
    int mode = 0;
    std::uint16_t virtualKey = 0;
    std::uint16_t modifiers = 0;
};

// What the thread works from; guarded by Hook::mutex.
struct Hook {
    std::mutex mutex;
    std::condition_variable grabbed;  // signalled when `applied` moves or the thread ends
    KeyChoice choice;
    xcb_window_t target = XCB_WINDOW_NONE;
    std::uint64_t requested = 0;  // counts key choices handed to the thread
    std::uint64_t applied = 0;    // the last of them whose grabs are in place
    bool stop = false;
    bool ended = false;
    int wakeFd = -1;
    std::thread thread;
};

// A new key choice counts for the presses that follow the call, so the call waits until the
// thread has grabbed it; a bounded wait, because a display that stopped answering must not
// hang the program.
constexpr std::chrono::seconds kGrabWait{2};

void WaitUntilGrabbed(Hook& hook, std::unique_lock<std::mutex>& lock)
{
    const std::uint64_t wanted = hook.requested;
    hook.grabbed.wait_for(lock, kGrabWait, [&] { return hook.applied >= wanted || hook.ended; });
}

// Never destroyed: a program that exits without HookEnd must not meet a joinable std::thread
// in a static destructor.
Hook& TheHook()
{
    static Hook* hook = new Hook;
    return *hook;
}

void Wake(int fd)
{
    const std::uint64_t one = 1;
    while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool KnownChoice(const KeyChoice& choice)
{
    switch (choice.mode) {
    case 0:
    case 2:
        return true;
    case 1:
        return vemaris::KeysymForVirtualKey(choice.virtualKey, (choice.modifiers & kHotKeyExtended) != 0) != 0;
    default:
        return false;
    }
}

// A key as it is watched: the keysym with the modifiers that must be held, and how it is
// named in notifications.
struct WantedKey {
    xcb_keysym_t keysym;
    std::uint16_t modifierMask;
    std::uint16_t virtualKey;
    std::uint16_t hotKeyFlags;
    // Taken when free, and left without a word when another client holds it.
    bool optional = false;
};

struct ActiveGrab {
    xcb_keycode_t keycode;
    std::uint16_t modifierMask;  // without the Lock and Num Lock variants
    std::uint16_t virtualKey;
};

class Watcher {
public:
    Watcher(xcb_connection_t* connection, xcb_window_t root, int wakeFd)
        : connection_(connection), root_(root), wakeFd_(wakeFd)
    {
    }
    ~Watcher()
    {
        if (symbols_ != nullptr) {
            xcb_key_symbols_free(symbols_);
        }
        xcb_disconnect(connection_);
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    void Run();

private:
    bool TakeChoice();  // false when asked to stop
    void ReportGrabbed();
    void ReadModifierMasks();
    std::vector<WantedKey> WantedKeys() const;
    void GrabAll();
    void UngrabAll();
    void HandleEvent(xcb_generic_event_t& event);
    void Send(xcb_atom_t type, std::uint32_t first, std::uint32_t second);
    xcb_atom_t Intern(std::string_view name);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    int wakeFd_;
    xcb_key_symbols_t* symbols_ = nullptr;
    KeyChoice choice_;
    std::uint64_t generation_ = 0;
    xcb_window_t target_ = XCB_WINDOW_NONE;
    xcb_atom_t messageAtom_ = XCB_ATOM_NONE;
    xcb_atom_t busyAtom_ = XCB_ATOM_NONE;
    std::uint16_t altMask_ = XCB_MOD_MASK_1;
    std::uint16_t numLockMask_ = XCB_MOD_MASK_2;
    std::vector<ActiveGrab> grabs_;
    std::vector<std::uint16_t> grabLocks_;  // the Lock / Num Lock variants grabs_ were taken with
};

xcb_atom_t Watcher::Intern(std::string_view name)
{
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool Watcher::TakeChoice()
{
    Hook& hook = TheHook();
    const std::lock_guard lock(hook.mutex);
    choice_ = hook.choice;
    target_ = hook.target;
    generation_ = hook.requested;
    return !hook.stop;
}

void Watcher::ReportGrabbed()
{
    Hook& hook = TheHook();
    {
        const std::lock_guard lock(hook.mutex);
        hook.applied = generation_;
    }
    hook.grabbed.notify_all();
}

// Alt and Num Lock sit on whichever modifier the keyboard map puts them; Mod1 and Mod2 are
// only the usual places.
void Watcher::ReadModifierMasks()
{
    constexpr xcb_keysym_t kAltL = 0xffe9;
    constexpr xcb_keysym_t kAltR = 0xffea;
    constexpr xcb_keysym_t kNumLock = 0xff7f;
    const auto cookie = xcb_get_modifier_mapping(connection_);
    const Reply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection_, cookie, nullptr));
    if (!reply) {
        return;
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    std::uint16_t alt = 0;
    std::uint16_t numLock = 0;
    for (int mod = 0; mod < 8; ++mod) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[mod * perModifier + i];
            if (code == 0) {
                continue;
            }
            for (int col = 0; col < 4; ++col) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_, code, col);
                const auto bit = static_cast<std::uint16_t>(1u << mod);
                if ((sym == kAltL || sym == kAltR) && alt == 0) {
                    alt = bit;
                } else if (sym == kNumLock && numLock == 0) {
                    numLock = bit;
                }
            }
        }
    }
    altMask_ = alt != 0 ? alt : std::uint16_t{XCB_MOD_MASK_1};
    numLockMask_ = numLock;
}

std::vector<WantedKey> Watcher::WantedKeys() const
{
    using vemaris::kKeysymPrint;
    using vemaris::kVkSnapshot;
    switch (choice_.mode) {
    case 0: {
        // Print Screen whatever modifier is held; the plain key is the one that matters, and
        // the desktop often keeps a modified one (Alt + Print) for itself.
        std::vector<WantedKey> keys{{kKeysymPrint, 0, kVkSnapshot, 0}};
        const std::uint16_t modifiers[] = {XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_CONTROL, altMask_};
        for (unsigned subset = 1; subset < 8; ++subset) {
            std::uint16_t mask = 0;
            for (unsigned bit = 0; bit < 3; ++bit) {
                if ((subset & (1u << bit)) != 0) {
                    mask = static_cast<std::uint16_t>(mask | modifiers[bit]);
                }
            }
            keys.push_back({kKeysymPrint, mask, kVkSnapshot, 0, true});
        }
        return keys;
    }
    case 2:
        return {{kKeysymPrint, 0, kVkSnapshot, 0}, {kKeysymPrint, altMask_, kVkSnapshot, kHotKeyAlt}};
    case 1: {
        const std::uint16_t flags = choice_.modifiers;
        const xcb_keysym_t keysym = vemaris::KeysymForVirtualKey(choice_.virtualKey, (flags & kHotKeyExtended) != 0);
        if (keysym == 0) {
            return {};
        }
        std::uint16_t mask = 0;
        if ((flags & kHotKeyShift) != 0) {
            mask |= XCB_MOD_MASK_SHIFT;
        }
        if ((flags & kHotKeyControl) != 0) {
            mask |= XCB_MOD_MASK_CONTROL;
        }
        if ((flags & kHotKeyAlt) != 0) {
            mask |= altMask_;
        }
        return {{keysym, mask, choice_.virtualKey, flags}};
    }
    default:
        return {};
    }
}

// Each key is grabbed on every keycode that carries its keysym, in all four Lock / Num Lock
// states, or not at all: when any of those grabs is refused (another client holds the key),
// the ones that succeeded are released again and the key is reported as busy.
void Watcher::GrabAll()
{
    std::vector<std::uint16_t> lockVariants{0, XCB_MOD_MASK_LOCK};
    if (numLockMask_ != 0 && numLockMask_ != XCB_MOD_MASK_LOCK) {
        lockVariants.push_back(numLockMask_);
        lockVariants.push_back(static_cast<std::uint16_t>(numLockMask_ | XCB_MOD_MASK_LOCK));
    }
    for (const WantedKey& key : WantedKeys()) {
        std::vector<xcb_keycode_t> keycodes;
        if (const Reply<xcb_keycode_t> list{xcb_key_symbols_get_keycode(symbols_, key.keysym)}) {
            for (const xcb_keycode_t* code = list.get(); *code != XCB_NO_SYMBOL; ++code) {
                keycodes.push_back(*code);
            }
        }
        std::sort(keycodes.begin(), keycodes.end());
        keycodes.erase(std::unique(keycodes.begin(), keycodes.end()), keycodes.end());
        if (keycodes.empty()) {
            continue;  // the keyboard has no such key
        }
        struct Attempt {
            xcb_keycode_t keycode;
            std::uint16_t modifiers;
            xcb_void_cookie_t cookie;
        };
        std::vector<Attempt> attempts;
        for (const xcb_keycode_t keycode : keycodes) {
            for (const std::uint16_t variant : lockVariants) {
                const auto modifiers = static_cast<std::uint16_t>(key.modifierMask | variant);
                attempts.push_back({keycode, modifiers,
                                    xcb_grab_key_checked(connection_, 0, root_, modifiers, keycode,
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
            }
        }
        bool refused = false;
        for (Attempt& attempt : attempts) {
            if (const Reply<xcb_generic_error_t> error{xcb_request_check(connection_, attempt.cookie)}) {
                refused = true;
            }
        }
        if (refused) {
            for (const Attempt& attempt : attempts) {
                xcb_ungrab_key(connection_, attempt.keycode, root_, attempt.modifiers);
            }
            if (!key.optional) {
                Send(busyAtom_, key.virtualKey, key.hotKeyFlags);
            }
            continue;
        }
        for (const xcb_keycode_t keycode : keycodes) {
            grabs_.push_back({keycode, key.modifierMask, key.virtualKey});
        }
    }
    grabLocks_ = lockVariants;
    xcb_flush(connection_);
}

void Watcher::UngrabAll()
{
    for (const ActiveGrab& grab : grabs_) {
        for (const std::uint16_t variant : grabLocks_) {
            xcb_ungrab_key(connection_, grab.keycode, root_, static_cast<std::uint16_t>(grab.modifierMask | variant));
        }
    }
    grabs_.clear();
}

void Watcher::Send(xcb_atom_t type, std::uint32_t first, std::uint32_t second)
{
    if (type == XCB_ATOM_NONE || target_ == XCB_WINDOW_NONE) {
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target_;
    message.type = type;
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    xcb_send_event(connection_, 0, target_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void Watcher::HandleEvent(xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
        // Only the eight modifiers count; a held mouse button sets bits above them.
        constexpr std::uint16_t kModifierBits = 0xff;
        const auto held =
            static_cast<std::uint16_t>(press.state & kModifierBits & ~(XCB_MOD_MASK_LOCK | numLockMask_));
        for (const ActiveGrab& grab : grabs_) {
            if (grab.keycode == press.detail && grab.modifierMask == held) {
                Send(messageAtom_, (press.state & altMask_) != 0 ? KEYTAP_ALT_HELD : 0u, grab.virtualKey);
                break;
            }
        }
        break;
    }
    case XCB_MAPPING_NOTIFY: {
        auto& mapping = reinterpret_cast<xcb_mapping_notify_event_t&>(event);
        xcb_refresh_keyboard_mapping(symbols_, &mapping);
        if (mapping.request != XCB_MAPPING_POINTER) {
            UngrabAll();
            ReadModifierMasks();
            GrabAll();
        }
        break;
    }
    default:
        break;
    }
}

void Watcher::Run()
{
    symbols_ = xcb_key_symbols_alloc(connection_);
    if (symbols_ == nullptr) {
        return;
    }
    messageAtom_ = Intern(KEYTAP_MESSAGE);
    busyAtom_ = Intern(KEYTAP_BUSY_MESSAGE);
    ReadModifierMasks();
    if (!TakeChoice()) {
        return;
    }
    GrabAll();
    ReportGrabbed();

    std::array<pollfd, 2> fds{{{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
    for (;;) {
        // Replies read during the grabs may have queued events already: drain before sleeping.
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            HandleEvent(*event);
        }
        if (xcb_connection_has_error(connection_) != 0) {
            return;  // the display went away; nothing more can be watched
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            while (read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
            }
            UngrabAll();
            if (!TakeChoice()) {
                break;
            }
            GrabAll();
            ReportGrabbed();
        }
    }
    // Make sure the server has released the keys before HookEnd returns.
    const Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void RunWatcher(xcb_connection_t* connection, xcb_window_t root, int wakeFd) noexcept
{
    try {
        Watcher watcher(connection, root, wakeFd);
        watcher.Run();
    } catch (...) {
        // Out of memory: the watch ends quietly, as a hook that failed to start would.
    }
    Hook& hook = TheHook();
    {
        const std::lock_guard lock(hook.mutex);
        hook.ended = true;
    }
    hook.grabbed.notify_all();
}

}  // namespace

extern "C" {

int SetHotKey(int keyMode, std::uint16_t virtualKey, std::uint16_t modifiers)
{
    Hook& hook = TheHook();
    std::unique_lock lock(hook.mutex);
    hook.choice = {keyMode, virtualKey, modifiers};
    const int known = KnownChoice(hook.choice) ? 1 : 0;
    if (hook.thread.joinable()) {
        ++hook.requested;
        Wake(hook.wakeFd);
        WaitUntilGrabbed(hook, lock);
    }
    return known;
}

int HookStart(std::uint32_t window)
{
    Hook& hook = TheHook();
    std::unique_lock lock(hook.mutex);
    hook.target = window;
    if (hook.thread.joinable()) {
        ++hook.requested;
        Wake(hook.wakeFd);
        WaitUntilGrabbed(hook, lock);
        return 1;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return 0;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (screens.rem == 0 || wakeFd < 0) {
        if (wakeFd >= 0) {
            close(wakeFd);
        }
        xcb_disconnect(connection);
        return 0;
    }
    hook.stop = false;
    hook.ended = false;
    ++hook.requested;
    try {
        hook.thread = std::thread(RunWatcher, connection, screens.data->root, wakeFd);
    } catch (...) {
        close(wakeFd);
        xcb_disconnect(connection);
        return 0;
    }
    hook.wakeFd = wakeFd;
    WaitUntilGrabbed(hook, lock);
    return 1;
}

int HookEnd(void)
{
    Hook& hook = TheHook();
    std::thread thread;
    int wakeFd = -1;
    {
        const std::lock_guard lock(hook.mutex);
        if (!hook.thread.joinable()) {
            return 0;
        }
        hook.stop = true;
        Wake(hook.wakeFd);
        thread = std::move(hook.thread);
        wakeFd = std::exchange(hook.wakeFd, -1);
    }
    thread.join();
    close(wakeFd);
    return 1;
}

}  // extern "C"
