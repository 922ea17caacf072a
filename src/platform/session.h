#pragma once
// Which kind of desktop session the program runs in. Wayland sessions keep the screen, the
// other programs' windows, the pointer and the keyboard to the compositor: the program asks
// the desktop's services for those, while its own windows still run on XWayland.
#include <cstdlib>
#include <string_view>

namespace vemaris::platform {

enum class SessionKind { X11, Wayland };

// WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland": a Wayland session.
inline SessionKind SessionOf(const char* waylandDisplay, const char* sessionType) {
    if (waylandDisplay && *waylandDisplay) return SessionKind::Wayland;
    if (sessionType && std::string_view(sessionType) == "wayland") return SessionKind::Wayland;
    return SessionKind::X11;
}

inline SessionKind CurrentSession() {
    return SessionOf(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
}

}  // namespace vemaris::platform
