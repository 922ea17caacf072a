#pragma once
// One xcb connection with its root window and an atom cache. It either opens its own
// connection (tests, helpers) or borrows the application's (the Qt program).
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemaris::platform::x11 {

class Connection {
public:
    // Opens a connection to $DISPLAY; check ok() afterwards.
    Connection();
    // Borrows `conn` (not closed on destruction).
    Connection(xcb_connection_t* conn, int screenNumber);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return conn_ != nullptr && screen_ != nullptr; }
    xcb_connection_t* get() const { return conn_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_ ? screen_->root : 0; }
    xcb_atom_t atom(const std::string& name);

    // Property helpers; empty when absent or of another format.
    std::vector<std::uint32_t> cardinals(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type);
    std::string bytes(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, xcb_atom_t* gotType = nullptr);
    void sendToRoot(xcb_window_t about, xcb_atom_t type, const std::uint32_t (&data)[5]);

private:
    void init(int screenNumber);
    xcb_connection_t* conn_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    bool owned_ = false;
    std::map<std::string, xcb_atom_t> atoms_;
};

// Frees an xcb reply when it leaves scope.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

} // namespace vemaris::platform::x11
