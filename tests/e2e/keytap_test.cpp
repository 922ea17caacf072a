// libkeytap on the test desktop: xdotool presses keys through XTEST and this test's own
// window receives what the hook reports.
#include "keytap/keytap.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Passing environ to posix_spawnp gives xdotool this process's environment, so it works on the
// same display as the test.
extern char** environ;

namespace {

constexpr std::uint16_t kVkF12 = 0x7B;
constexpr std::uint16_t kVkSnapshot = 0x2C;
// These modifier bits are combined with | for SetHotKey's third argument, as in kControl | kShift
// below.
constexpr std::uint16_t kShift = 0x01;
constexpr std::uint16_t kControl = 0x02;
constexpr std::uint16_t kAlt = 0x04;
constexpr xcb_keysym_t kKeysymPrint = 0xff61;

// xcb replies and errors are allocated for the caller to free with free(). Reply ties that release
// to scope.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// `xdotool key <keys...>`, or with keyPresses false `xdotool <args...>`.
void Xdotool(std::initializer_list<const char*> keys, bool keyPresses = true)
{
    // args owns the strings and argv only points into their buffers, so args must stay alive until
    // the spawn has been made. For example, Xdotool({"Print"}) becomes the argv xdotool key Print
    // followed by nullptr.
    std::vector<std::string> args{"xdotool"};
    if (keyPresses) {
        args.emplace_back("key");
    }
    args.insert(args.end(), keys.begin(), keys.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A failing ASSERT_ in this void helper returns only from the helper. The calling test then
    // goes on to wait for a message that never comes, and fails there after five seconds.
    ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// In a press notification, first is the wParam and second the virtual key. In a busy notification,
// first is the key and second the modifier bits.
struct Message {
    xcb_atom_t type;
    std::uint32_t first;
    std::uint32_t second;
};

class Connection {
public:
    // xcb_connect returns an error connection rather than null on failure, which Ok() reports.
    Connection() : c_(xcb_connect(nullptr, nullptr)) {}
    // Keys are given back before the connection closes, so the next grab cannot race the
    // server's clean-up.
    ~Connection()
    {
        if (Ok()) {
            xcb_ungrab_key(c_, XCB_GRAB_ANY, Root(), XCB_MOD_MASK_ANY);
            // This round trip makes the server process the ungrab before the disconnect.
            std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        }
        xcb_disconnect(c_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Ok() const { return xcb_connection_has_error(c_) == 0; }
    xcb_connection_t* get() const { return c_; }
    // Only the first screen's root is used.
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    xcb_atom_t Atom(const char* name) const
    {
        // Passing 0 for only_if_exists creates the atom if it is missing, so the test and the hook
        // get the same atom whichever asks first.
        const auto cookie = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::string(name).size()), name);
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // A checked grab on root of each keycode of `keysym` with exactly `modifiers`.
    bool GrabKeysym(xcb_keysym_t keysym, std::uint16_t modifiers)
    {
        bool ok = true;
        // A keysym may sit on several keycodes, and each one is grabbed. One failure makes the
        // result false, but the grabs that succeeded are kept.
        for (xcb_keycode_t code : Keycodes(keysym)) {
            const auto cookie = xcb_grab_key_checked(c_, 0, Root(), modifiers, code, XCB_GRAB_MODE_ASYNC,
                                                     XCB_GRAB_MODE_ASYNC);
            if (const Reply<xcb_generic_error_t> error{xcb_request_check(c_, cookie)}) {
                ok = false;
            }
        }
        return ok;
    }

    std::vector<xcb_keycode_t> Keycodes(xcb_keysym_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        const Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr));
        std::vector<xcb_keycode_t> codes;
        // Keysyms come as one row of keysyms_per_keycode entries per keycode. The break adds a
        // keycode once even when the keysym fills several columns.
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < count; ++i) {
            for (int col = 0; col < map->keysyms_per_keycode; ++col) {
                if (syms[i * map->keysyms_per_keycode + col] == keysym) {
                    codes.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + i));
                    break;
                }
            }
        }
        return codes;
    }

    // The next ClientMessage for this connection, or nothing after five seconds.
    std::optional<Message> NextMessage()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            // Queued events are drained first. Anything that is not a ClientMessage is dropped.
            while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(c_)}) {
                // The high bit marks events delivered through SendEvent, so masking it lets client
                // messages from another client match.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
                    return Message{m->type, m->data.data32[0], m->data.data32[1]};
                }
            }
            // The remaining time bounds the wait. poll's result is ignored because the deadline is
            // checked again on the next pass.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !Ok()) {
                return std::nullopt;
            }
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

private:
    xcb_connection_t* c_;
};

class KeytapTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without the test desktop every test here is skipped before any X connection is used.
        if (std::getenv("VEMARIS_TEST_DESKTOP") == nullptr) {
            GTEST_SKIP() << "needs the test desktop (scripts/lib/desktop.sh)";
        }
        ASSERT_TRUE(x_.Ok());
        window_ = xcb_generate_id(x_.get());
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_.get())).data;
        // The window is a 1x1 window that is not mapped here. It only serves as the target the
        // hook sends its messages to.
        xcb_create_window(x_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // Flushing makes the window exist on the server before HookStart is given its id.
        xcb_flush(x_.get());
        message_ = x_.Atom(KEYTAP_MESSAGE);
        busy_ = x_.Atom(KEYTAP_BUSY_MESSAGE);
    }
    // HookEnd runs even after a failed assertion, so the next test can grab the keys. Its result
    // is ignored here.
    void TearDown() override { HookEnd(); }

    void ExpectPress(std::uint32_t wParam, std::uint32_t virtualKey)
    {
        // Each call consumes exactly one message, so the expectations must follow the order of the
        // keys xdotool pressed.
        const std::optional<Message> m = x_.NextMessage();
        ASSERT_TRUE(m.has_value()) << "no notification";
        EXPECT_EQ(m->type, message_);
        EXPECT_EQ(m->first, wParam);
        EXPECT_EQ(m->second, virtualKey);
    }

    Connection x_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t message_ = XCB_ATOM_NONE;
    xcb_atom_t busy_ = XCB_ATOM_NONE;
};

TEST_F(KeytapTest, PrintScreenModesReportThePressAndWhetherAltWasHeld)
{
    ASSERT_EQ(SetHotKey(0, 0, 0), 1);
    ASSERT_EQ(HookStart(window_), 1);
    Xdotool({"Print"});
    ExpectPress(0, kVkSnapshot);
    // Mode 0 is the key whatever modifier is held.
    Xdotool({"ctrl+Print", "shift+alt+Print"});
    ExpectPress(0, kVkSnapshot);
    ExpectPress(KEYTAP_ALT_HELD, kVkSnapshot);

    ASSERT_EQ(SetHotKey(2, 0, 0), 1);
    Xdotool({"alt+Print", "Print"});
    ExpectPress(KEYTAP_ALT_HELD, kVkSnapshot);
    ExpectPress(0, kVkSnapshot);
    // Caps Lock, Num Lock and a held mouse button do not hide the key.
    Xdotool({"Num_Lock", "Print", "Caps_Lock", "alt+Print", "Num_Lock", "Print", "Caps_Lock"});
    ExpectPress(0, kVkSnapshot);
    ExpectPress(KEYTAP_ALT_HELD, kVkSnapshot);
    ExpectPress(0, kVkSnapshot);
    // keyPresses is false, so the mouse button stays held across the Print press within one
    // xdotool run.
    Xdotool({"mousedown", "1", "key", "Print", "mouseup", "1"}, false);
    ExpectPress(0, kVkSnapshot);
}

TEST_F(KeytapTest, HotKeyChangesWithoutRestart)
{
    ASSERT_EQ(SetHotKey(0, 0, 0), 1);
    ASSERT_EQ(HookStart(window_), 1);
    // The hot key is changed while the hook is already running.
    ASSERT_EQ(SetHotKey(1, kVkF12, kControl | kShift), 1);
    // Print is no longer watched: the first report is the hot key's.
    Xdotool({"Print", "ctrl+shift+F12"});
    ExpectPress(0, kVkF12);

    ASSERT_EQ(SetHotKey(1, kVkF12, kControl | kShift | kAlt), 1);
    // With Alt now required, the plain ctrl+shift+F12 must be ignored, so the first message is the
    // Alt one.
    Xdotool({"ctrl+shift+F12", "ctrl+shift+alt+F12"});
    ExpectPress(KEYTAP_ALT_HELD, kVkF12);

    // The rejected value returns 0. Mode 0 is then set again, and Print must still be reported.
    ASSERT_EQ(SetHotKey(1, 0x3A, 0), 0) << "not a key";
    ASSERT_EQ(SetHotKey(0, 0, 0), 1);
    Xdotool({"Print"});
    ExpectPress(0, kVkSnapshot);
}

TEST_F(KeytapTest, KeyHeldByAnotherClientIsReportedAndTheRestStillWorks)
{
    Connection other;
    ASSERT_TRUE(other.Ok());
    // The other client holds Alt+Print before the hook starts, forcing a conflict.
    ASSERT_TRUE(other.GrabKeysym(kKeysymPrint, XCB_MOD_MASK_1)) << "Alt+Print is taken on this desktop";

    ASSERT_EQ(SetHotKey(2, 0, 0), 1);
    ASSERT_EQ(HookStart(window_), 1);
    // The busy notice arrives from HookStart itself, before any key is pressed.
    const std::optional<Message> busy = x_.NextMessage();
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(busy->type, busy_);
    EXPECT_EQ(busy->first, kVkSnapshot);
    EXPECT_EQ(busy->second, kAlt);

    // Plain Print is still watched.
    Xdotool({"Print"});
    ExpectPress(0, kVkSnapshot);
    // The Lock and Num Lock variants of Alt+Print that did succeed were given back.
    Connection third;
    // These grabs would fail if the hook still held these combinations.
    EXPECT_TRUE(third.GrabKeysym(kKeysymPrint, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK));
    EXPECT_TRUE(third.GrabKeysym(kKeysymPrint, XCB_MOD_MASK_1 | XCB_MOD_MASK_2));

    // Mode 0 takes the modified keys only where they are free, and says nothing of the others.
    ASSERT_EQ(SetHotKey(0, 0, 0), 1);
    Xdotool({"ctrl+Print"});
    ExpectPress(0, kVkSnapshot);
}

TEST_F(KeytapTest, HookEndReleasesTheKeys)
{
    ASSERT_EQ(SetHotKey(2, 0, 0), 1);
    ASSERT_EQ(HookStart(window_), 1);
    Connection other;
    // The server lets only one client grab a key with given modifiers on a window, so this failure
    // shows the hook holds Print.
    EXPECT_FALSE(other.GrabKeysym(kKeysymPrint, 0)) << "the hook holds Print";
    EXPECT_EQ(HookEnd(), 1);
    EXPECT_TRUE(other.GrabKeysym(kKeysymPrint, 0));
    EXPECT_TRUE(other.GrabKeysym(kKeysymPrint, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2));
    // A second HookEnd with no hook running returns 0.
    EXPECT_EQ(HookEnd(), 0);
}

}  // namespace
