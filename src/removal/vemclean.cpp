// Vemclean: run when Vemaris is removed. Asks every running copy to close, deletes the
// autostart entry, then waits two seconds so a closing copy can save its settings and take
// its tray icon away before the removal goes on. It reads no arguments and reports nothing.
#include <xcb/xcb.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fsys/user_folders.h"
#include "platform/app_identity.h"

namespace {

constexpr std::string_view kMainWindowCaption = vemaris::kMainWindowCaption;
const std::string kAutostartEntryName = std::string(vemaris::kAppTitle) + ".desktop";
constexpr std::chrono::milliseconds kGraceTime{2000};
// Deep enough for any window manager's frames; a bound keeps a strange tree from looping on.
constexpr int kMaxFrameDepth = 8;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Replies are taken with an error pointer so a window that vanished mid-way costs nothing.
template <typename R, typename F, typename C>
Reply<R> Take(xcb_connection_t* c, F replyFn, C cookie)
{
    xcb_generic_error_t* error = nullptr;
    Reply<R> reply(replyFn(c, cookie, &error));
    std::free(error);
    return reply;
}

xcb_atom_t Intern(xcb_connection_t* c, std::string_view name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const auto reply = Take<xcb_intern_atom_reply_t>(c, xcb_intern_atom_reply, cookie);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<xcb_window_t> Children(const Reply<xcb_query_tree_reply_t>& tree)
{
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

struct Atoms {
    xcb_atom_t wmState;
    xcb_atom_t wmProtocols;
    xcb_atom_t wmDeleteWindow;
    xcb_atom_t netWmName;
    xcb_atom_t netClientList;
};

// The top-level windows of one screen: the root's children (unmapped ones included, like
// hidden windows), the window manager's client list, and the client windows (those with
// WM_STATE) inside window-manager frames.
std::vector<xcb_window_t> TopLevelWindows(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms)
{
    std::vector<xcb_window_t> found =
        Children(Take<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, xcb_query_tree(c, root)));

    if (atoms.netClientList != XCB_ATOM_NONE) {
        const auto cookie = xcb_get_property(c, 0, root, atoms.netClientList, XCB_ATOM_WINDOW, 0, 1u << 16);
        if (const auto list = Take<xcb_get_property_reply_t>(c, xcb_get_property_reply, cookie);
            list && list->format == 32) {
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
            found.insert(found.end(), windows, windows + xcb_get_property_value_length(list.get()) / 4);
        }
    }

    std::vector<xcb_window_t> level = found;
    for (int depth = 0; depth < kMaxFrameDepth && !level.empty() && atoms.wmState != XCB_ATOM_NONE; ++depth) {
        // Which of this level are clients (kept, not descended into) and which are frames.
        std::vector<xcb_get_property_cookie_t> stateCookies;
        for (const xcb_window_t w : level) {
            stateCookies.push_back(xcb_get_property(c, 0, w, atoms.wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
        }
        std::vector<xcb_window_t> frames;
        for (std::size_t i = 0; i < level.size(); ++i) {
            const auto state = Take<xcb_get_property_reply_t>(c, xcb_get_property_reply, stateCookies[i]);
            if (!state) {
                continue;
            }
            if (state->type != XCB_ATOM_NONE) {
                if (depth > 0) {
                    found.push_back(level[i]);
                }
            } else {
                frames.push_back(level[i]);
            }
        }
        std::vector<xcb_query_tree_cookie_t> treeCookies;
        for (const xcb_window_t w : frames) {
            treeCookies.push_back(xcb_query_tree(c, w));
        }
        level.clear();
        for (const auto cookie : treeCookies) {
            const std::vector<xcb_window_t> children =
                Children(Take<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, cookie));
            level.insert(level.end(), children.begin(), children.end());
        }
    }

    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The caption is _NET_WM_NAME, else WM_NAME, compared byte for byte.
bool CaptionIs(const Reply<xcb_get_property_reply_t>& netName, const Reply<xcb_get_property_reply_t>& name,
               std::string_view caption)
{
    const auto& chosen = netName && netName->type != XCB_ATOM_NONE ? netName : name;
    if (!chosen || chosen->type == XCB_ATOM_NONE || chosen->format != 8 || chosen->bytes_after != 0) {
        return false;
    }
    const std::string_view value(static_cast<const char*>(xcb_get_property_value(chosen.get())),
                                 static_cast<std::size_t>(xcb_get_property_value_length(chosen.get())));
    return value == caption;
}

void SendClose(xcb_connection_t* c, xcb_window_t window, const Atoms& atoms)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.wmProtocols;
    message.data.data32[0] = atoms.wmDeleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

// Every top-level window captioned "Vemaris" gets the close request: with several such windows
// there is no stacking order among hidden ones to choose the right one by.
void CloseMainWindows()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) == 0) {
        const Atoms atoms{Intern(c, "WM_STATE"), Intern(c, "WM_PROTOCOLS"), Intern(c, "WM_DELETE_WINDOW"),
                          Intern(c, "_NET_WM_NAME"), Intern(c, "_NET_CLIENT_LIST")};
        // Enough to hold the caption and see that a longer one is longer.
        const auto captionLongs = static_cast<std::uint32_t>(kMainWindowCaption.size() / 4 + 1);
        for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem > 0; xcb_screen_next(&screens)) {
            const std::vector<xcb_window_t> windows = TopLevelWindows(c, screens.data->root, atoms);
            std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
            for (const xcb_window_t w : windows) {
                cookies.emplace_back(
                    xcb_get_property(c, 0, w, atoms.netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, captionLongs),
                    xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, captionLongs));
            }
            for (std::size_t i = 0; i < windows.size(); ++i) {
                const auto netName = Take<xcb_get_property_reply_t>(c, xcb_get_property_reply, cookies[i].first);
                const auto name = Take<xcb_get_property_reply_t>(c, xcb_get_property_reply, cookies[i].second);
                if (atoms.wmProtocols != XCB_ATOM_NONE && CaptionIs(netName, name, kMainWindowCaption)) {
                    SendClose(c, windows[i], atoms);
                }
            }
        }
        // A round trip, so the requests have reached the server before the connection closes.
        Take<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus_reply, xcb_get_input_focus(c));
    }
    xcb_disconnect(c);
}

// A folder of the entry's name is not the entry and stays.
void RemoveAutostartEntry()
{
    // The same rule the program writes the entry by.
    const std::string configHome = vemaris::fsys::ConfigHome();
    if (configHome.empty()) {
        return;
    }
    const std::string path = configHome + "/autostart/" + std::string(kAutostartEntryName);
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        unlink(path.c_str());
    }
}

}  // namespace

int main()
{
    // A display connection that breaks mid-way must not end the program before its wait.
    signal(SIGPIPE, SIG_IGN);
    CloseMainWindows();
    RemoveAutostartEntry();
    std::this_thread::sleep_for(kGraceTime);
    return 0;
}
