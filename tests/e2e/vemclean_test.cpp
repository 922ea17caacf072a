// Vemclean on the test desktop: which windows get the close request, what happens to the
// autostart entry, and that the program always runs to its end without a word.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Both spawning helpers copy the test's own environment from environ, then swap XDG_CONFIG_HOME
// (and, for one run, drop DISPLAY).
extern char** environ;

namespace {

namespace fs = std::filesystem;

// File name of the autostart entry that the tests create under the temporary config folder and
// expect Vemclean to remove.
constexpr const char* kEntryName = "ヴェマリス.desktop";

// xcb allocates replies and events with malloc, so std::free is the matching release; Reply frees
// them on every return path.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// status is the raw waitpid status and stays -1 when the program could not be started; output
// holds stdout and stderr together; elapsed runs from spawn to reaping.
struct RunResult {
    int status = -1;
    std::string output;
    std::chrono::milliseconds elapsed{0};
};

class VemcleanTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without the test desktop there is no window manager or display, so the whole test is
        // skipped rather than failed.
        if (std::getenv("VEMARIS_TEST_DESKTOP") == nullptr) {
            GTEST_SKIP() << "needs the test desktop (scripts/lib/desktop.sh)";
        }
        // mkdtemp rewrites the XXXXXX in place, so it needs a writable buffer, which
        // std::string::data gives since C++17.
        std::string dir = (fs::temp_directory_path() / "vemclean-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        home_ = dir;
        fs::create_directories(home_ / "config" / "autostart");
        entry_ = home_ / "config" / "autostart" / kEntryName;
        // A null display name lets DISPLAY choose the server, the same one Vemclean reaches when
        // it keeps DISPLAY.
        c_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(c_), 0);
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        protocols_ = Atom("WM_PROTOCOLS");
        deleteWindow_ = Atom("WM_DELETE_WINDOW");
    }
    void TearDown() override
    {
        // WNOHANG returning 0 means the started program is still alive; it is killed and reaped so
        // no child outlives the test. A test that reaped it itself sets vemaris_ to 0 to skip
        // this.
        if (vemaris_ > 0 && waitpid(vemaris_, nullptr, WNOHANG) == 0) {
            kill(vemaris_, SIGKILL);
            waitpid(vemaris_, nullptr, 0);
        }
        if (c_ != nullptr) {
            xcb_disconnect(c_);
        }
        if (!home_.empty()) {
            fs::remove_all(home_);
        }
    }

    xcb_atom_t Atom(const char* name)
    {
        // only_if_exists is 0, so a missing atom is created; a failed reply gives XCB_ATOM_NONE.
        const auto cookie = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    void SetText(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& text)
    {
        // Format 8 makes the length a byte count, so the text is stored without a terminating
        // zero, which the exact-length check in HasName depends on.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type, 8, static_cast<std::uint32_t>(text.size()),
                            text.data());
    }

    // A top-level window that takes part in WM_DELETE_WINDOW, unmapped unless `shown`.
    xcb_window_t MakeWindow(const std::string& wmName, const std::string& netWmName, bool shown)
    {
        const xcb_window_t w = xcb_generate_id(c_);
        // StructureNotify on the window itself is what delivers the ReparentNotify that
        // WaitForFrame looks for.
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, 10, 10, 100, 60, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_EVENT_MASK, &events);
        if (!wmName.empty()) {
            SetText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, wmName);
        }
        if (!netWmName.empty()) {
            SetText(w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), netWmName);
        }
        // Listing WM_DELETE_WINDOW in WM_PROTOCOLS makes every window built here eligible for the
        // close message counted by ClosedWindows.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, protocols_, XCB_ATOM_ATOM, 32, 1, &deleteWindow_);
        if (shown) {
            xcb_map_window(c_, w);
            WaitForFrame(w);
        }
        xcb_flush(c_);
        return w;
    }

    // The window manager has put the window into a frame.
    void WaitForFrame(xcb_window_t w)
    {
        // The map request must reach the server before waiting for the frame it causes.
        xcb_flush(c_);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(c_)}) {
                // The high bit of response_type marks events sent with SendEvent; masking with
                // 0x7f matches those as well.
                if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY &&
                    reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get())->window == w) {
                    return;
                }
            }
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            // Sleeps up to 50 ms for data on the connection instead of spinning; the outer loop
            // gives up after five seconds.
            poll(&fd, 1, 50);
        }
        FAIL() << "the window manager did not frame the window";
    }

    // Windows that received WM_DELETE_WINDOW so far. Vemclean synchronised with the server
    // before it ended, so one round trip here is enough to have all of its messages queued.
    std::set<xcb_window_t> ClosedWindows()
    {
        // The GetInputFocus reply arrives after every event the server sent earlier, so once it is
        // in, all client messages sit in xcb's queue; the reply itself is thrown away.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        std::set<xcb_window_t> closed;
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(c_)}) {
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
                continue;
            }
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            // Only format-32 WM_PROTOCOLS messages whose first word is WM_DELETE_WINDOW count; the
            // set keeps a window once even if it was asked twice.
            if (m->type == protocols_ && m->format == 32 && m->data.data32[0] == deleteWindow_) {
                closed.insert(m->window);
            }
        }
        return closed;
    }

    RunResult RunVemclean(bool withDisplay)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view var(*e);
            // Any inherited XDG_CONFIG_HOME is replaced below so Vemclean sees only this test's
            // autostart folder; without a display, DISPLAY is dropped too.
            if (var.starts_with("XDG_CONFIG_HOME=") || (!withDisplay && var.starts_with("DISPLAY="))) {
                continue;
            }
            env.emplace_back(var);
        }
        env.push_back("XDG_CONFIG_HOME=" + (home_ / "config").string());
        std::vector<char*> envp;
        for (std::string& var : env) {
            // envp points into the strings of env, which must stay unchanged until posix_spawn
            // returns.
            envp.push_back(var.data());
        }
        envp.push_back(nullptr);

        const std::string outputPath = (home_ / "output").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Stdout goes to the output file and stderr is duplicated onto it, so ExpectQuietFullRun
        // can require the one file to stay empty.
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string program = std::string(VEMARIS_BIN_DIR) + "/Vemclean";
        char* argv[] = {program.data(), nullptr};

        RunResult result;
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program;
            // On failure status stays -1 and output empty, so ExpectQuietFullRun fails the run as
            // well.
            return result;
        }
        // Blocks with no timeout until Vemclean exits.
        waitpid(pid, &result.status, 0);
        result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::ifstream output(outputPath);
        std::stringstream text;
        text << output.rdbuf();
        result.output = text.str();
        return result;
    }

    static void ExpectQuietFullRun(const RunResult& run)
    {
        // Passes only on a normal exit with code 0; a signal or another code prints the raw
        // status.
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        EXPECT_EQ(run.output, "");
        // It always waits its two seconds, whatever it found.
        EXPECT_GE(run.elapsed.count(), 1900);
    }

    // The program started from a folder of its own, so the settings file it writes is this
    // test's; it shares the autostart folder that Vemclean is given.
    pid_t StartVemaris()
    {
        programDir_ = home_ / "program";
        fs::create_directories(programDir_);
        for (const char* f : {"Vemaris", "libkeytap.so"}) {
            // copy_file throws when the target exists; each test has a fresh home, so this runs
            // once per test.
            fs::copy_file(fs::path(VEMARIS_BIN_DIR) / f, programDir_ / f);
        }
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (!std::string_view(*e).starts_with("XDG_CONFIG_HOME=")) {
                env.emplace_back(*e);
            }
        }
        env.push_back("XDG_CONFIG_HOME=" + (home_ / "config").string());
        std::vector<char*> envp;
        for (std::string& var : env) {
            envp.push_back(var.data());
        }
        envp.push_back(nullptr);
        std::string program = (programDir_ / "Vemaris").string();
        char* argv[] = {program.data(), nullptr};
        pid_t pid = 0;
        // On failure pid stays 0 and the caller's ASSERT_GT stops the test.
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        // Recorded so TearDown kills the program if the test stops early.
        vemaris_ = pid;
        return pid;
    }

    bool HasName(xcb_window_t w, xcb_atom_t property)
    {
        const Reply<xcb_get_property_reply_t> name(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, XCB_ATOM_ANY, 0, 64), nullptr));
        // Exactly seven bytes and case-sensitive: "Vemaris2", "vemaris" or a value with a trailing
        // zero do not match.
        return name && xcb_get_property_value_length(name.get()) == 7 &&
               std::memcmp(xcb_get_property_value(name.get()), "Vemaris", 7) == 0;
    }

    // Windows anywhere in the tree captioned "Vemaris" with that size: the tray icon is a small
    // one inside the tray host.
    int CountCaptioned(xcb_window_t w, std::uint16_t size)
    {
        int n = 0;
        // Counts a window only when captioned and exactly size by size; children are searched
        // either way, so a captioned window under an uncaptioned parent is still found. For
        // example, a 24x24 icon counts 1, a 100x60 main window 0.
        if (HasName(w, XCB_ATOM_WM_NAME) || HasName(w, netWmName_)) {
            const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
            n += g && g->width == size && g->height == size;
        }
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (tree) {
            const xcb_window_t* kids = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                n += CountCaptioned(kids[i], size);
            }
        }
        return n;
    }
    int TrayIcons()
    {
        // CountCaptioned reads netWmName_, so it is interned here before the search starts.
        netWmName_ = Atom("_NET_WM_NAME");
        return CountCaptioned(screen_->root, 24);
    }

    template <class F>
    static bool WaitFor(F condition, std::chrono::milliseconds limit)
    {
        // Checks every 50 ms and once more after the limit, so a condition that turns true at the
        // very end still passes.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) {
                return true;
            }
            // poll with no descriptors only sleeps 50 ms.
            poll(nullptr, 0, 50);
        }
        return condition();
    }

    void WriteEntry()
    {
        // The temporary ofstream closes at the end of the statement, so the file is complete
        // before the check.
        std::ofstream(entry_) << "[Desktop Entry]\nType=Application\nName=ヴェマリス\nExec=/nowhere/Vemaris\n";
        ASSERT_TRUE(fs::is_regular_file(entry_));
    }

    fs::path home_;
    fs::path programDir_;
    pid_t vemaris_ = 0;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;  // a started program not yet waited for
    fs::path entry_;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
};

TEST_F(VemcleanTest, ClosesEveryWindowCaptionedVemarisAndRemovesTheEntry)
{
    // Each window whose WM_NAME is exactly "Vemaris" and whose _NET_WM_NAME is absent or also
    // "Vemaris", mapped or not, must get the close.
    const std::set<xcb_window_t> expected{
        MakeWindow("Vemaris", "Vemaris", false),  // the hidden main window
        MakeWindow("Vemaris", "", false),         // a caption without the EWMH name
        MakeWindow("Vemaris", "Vemaris", true),   // another program's window, in a frame
    };
    // Decoys that must not get it: a longer name and the same name in lower case.
    MakeWindow("Vemaris2", "Vemaris2", false);
    MakeWindow("vemaris", "vemaris", true);
    MakeWindow("Vemaris", "Other", false);  // the EWMH name is the caption
    WriteEntry();

    const RunResult run = RunVemclean(true);

    // Set equality fails both for a missed window and for any decoy that received a message.
    EXPECT_EQ(ClosedWindows(), expected);
    // symlink_status makes a dangling symlink left behind still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry_)));
    ExpectQuietFullRun(run);
}

TEST_F(VemcleanTest, EndsTheRunningProgramWhichSavesItsSettingsAndLeavesTheTray)
{
    const pid_t vemaris = StartVemaris();
    ASSERT_GT(vemaris, 0);
    ASSERT_TRUE(WaitFor([this] { return TrayIcons() == 1; }, std::chrono::seconds(30)))
        << "the program did not show its tray icon";
    // The file is replaced behind its back: only a save as it ends brings its settings back.
    const fs::path settings = programDir_ / "Vemaris.Dat";
    const auto slurp = [&settings] {
        std::ifstream in(settings, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Written after the program started, so only its save while ending can replace this text.
    std::ofstream(settings, std::ios::trunc) << "stale";
    WriteEntry();

    const RunResult run = RunVemclean(true);

    int status = -1;
    // Reaps with WNOHANG every 50 ms for up to ten seconds.
    ASSERT_TRUE(WaitFor([&] { return waitpid(vemaris, &status, WNOHANG) == vemaris; }, std::chrono::seconds(10)))
        << "the program is still running";
    // Already reaped, so TearDown must not wait on it again.
    vemaris_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string saved = slurp();
    EXPECT_NE(saved, "stale");
    // More than 100 bytes tells a real save apart from the five-byte stale text.
    EXPECT_GT(saved.size(), 100u);
    EXPECT_EQ(TrayIcons(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry_)));
    ExpectQuietFullRun(run);
}

TEST_F(VemcleanTest, WithNothingToDoOnlyWaitsAndLeavesAFolderOfTheEntrysName)
{
    // A folder with the entry's file name must be left as it is, contents included.
    fs::create_directory(entry_);
    std::ofstream(entry_ / "keep") << "x";

    const RunResult run = RunVemclean(true);

    EXPECT_TRUE(fs::is_directory(entry_));
    EXPECT_TRUE(fs::exists(entry_ / "keep"));
    // No windows were made, so any close message here would be stray.
    EXPECT_TRUE(ClosedWindows().empty());
    ExpectQuietFullRun(run);
}

TEST_F(VemcleanTest, WithoutADisplayStillRemovesTheEntry)
{
    // The run below has no DISPLAY, so this captioned window must not get the close while the
    // entry is still removed.
    const xcb_window_t hidden = MakeWindow("Vemaris", "Vemaris", false);
    WriteEntry();

    const RunResult run = RunVemclean(false);

    EXPECT_FALSE(fs::exists(fs::symlink_status(entry_)));
    EXPECT_EQ(ClosedWindows().count(hidden), 0u);
    ExpectQuietFullRun(run);
}

}  // namespace
