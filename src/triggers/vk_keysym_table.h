// Windows virtual-key codes and hot-key flags, as the settings file stores them, and the one
// table that turns them into X keysyms (and back). Plain numbers only: the keysym values are
// the X protocol's, copied here so this table stays free of X headers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vemaris {

// Virtual-key codes the program refers to by name.
inline constexpr std::uint16_t kVkMenu = 0x12;      // Alt; also the wParam that reports Alt
inline constexpr std::uint16_t kVkSnapshot = 0x2C;  // Print Screen

// Hot-key modifier flags, in the hot-key control's encoding.
inline constexpr std::uint16_t kHotKeyShift = 0x01;
inline constexpr std::uint16_t kHotKeyControl = 0x02;
inline constexpr std::uint16_t kHotKeyAlt = 0x04;
inline constexpr std::uint16_t kHotKeyExtended = 0x08;

// Keysyms the program refers to by name.
inline constexpr std::uint32_t kKeysymPrint = 0xff61;

struct VirtualKeyRow {
    std::uint16_t virtualKey;
    // The key's keysym. For the keys that exist both in the navigation block and on the
    // number pad, this is the number-pad key (what the key gives without the extended flag).
    std::uint32_t keysym;
    // The keysym with the extended flag set; 0 when the flag makes no difference.
    std::uint32_t extendedKeysym;
};

// Every virtual key that a hot key can use, each once.
std::span<const VirtualKeyRow> VirtualKeyTable();

// The keysym for a virtual-key code; 0 when the code is not in the table.
std::uint32_t KeysymForVirtualKey(std::uint16_t virtualKey, bool extended);

struct VirtualKey {
    std::uint16_t code = 0;
    bool extended = false;

    friend bool operator==(const VirtualKey&, const VirtualKey&) = default;
};

// The virtual key (and whether it needs the extended flag) for a keysym; nothing when the
// keysym has no virtual key. Upper-case Latin letters give the letter's key.
std::optional<VirtualKey> VirtualKeyForKeysym(std::uint32_t keysym);

}  // namespace vemaris
