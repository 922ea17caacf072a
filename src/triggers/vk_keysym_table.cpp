#include "triggers/vk_keysym_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vemaris {
namespace {

// Keys with a name of their own. Keysym values are those of the X protocol (keysymdef.h,
// XF86keysym.h). Punctuation follows the US layout, which is where the Windows codes are
// defined.
constexpr VirtualKeyRow kNamedKeys[] = {
    {0x08, 0xff08, 0},       // Backspace
    {0x09, 0xff09, 0},       // Tab
    {0x0C, 0xff9d, 0xff0b},  // Clear: number-pad 5 without Num Lock / Clear
    {0x0D, 0xff0d, 0xff8d},  // Enter / number-pad Enter
    {0x13, 0xff13, 0},       // Pause
    {0x14, 0xffe5, 0},       // Caps Lock
    {0x15, 0xff27, 0},       // Kana: Hiragana/Katakana
    {0x19, 0xff2a, 0},       // Kanji: Zenkaku/Hankaku
    {0x1B, 0xff1b, 0},       // Escape
    {0x1C, 0xff23, 0},       // Convert: Henkan
    {0x1D, 0xff22, 0},       // Non-convert: Muhenkan
    {0x20, 0x0020, 0},       // Space
    {0x21, 0xff9a, 0xff55},  // Page Up
    {0x22, 0xff9b, 0xff56},  // Page Down
    {0x23, 0xff9c, 0xff57},  // End
    {0x24, 0xff95, 0xff50},  // Home
    {0x25, 0xff96, 0xff51},  // Left
    {0x26, 0xff97, 0xff52},  // Up
    {0x27, 0xff98, 0xff53},  // Right
    {0x28, 0xff99, 0xff54},  // Down
    {0x29, 0xff60, 0},       // Select
    {0x2B, 0xff62, 0},       // Execute
    {kVkSnapshot, kKeysymPrint, 0},
    {0x2D, 0xff9e, 0xff63},  // Insert
    {0x2E, 0xff9f, 0xffff},  // Delete
    {0x2F, 0xff6a, 0},       // Help
    {0x5B, 0xffeb, 0},       // left Windows key: Super_L
    {0x5C, 0xffec, 0},       // right Windows key: Super_R
    {0x5D, 0xff67, 0},       // Applications: Menu
    {0x5F, 0x1008ff2f, 0},   // Sleep
    {0x6A, 0xffaa, 0},       // number-pad *
    {0x6B, 0xffab, 0},       // number-pad +
    {0x6C, 0xffac, 0},       // number-pad separator
    {0x6D, 0xffad, 0},       // number-pad -
    {0x6E, 0xffae, 0},       // number-pad .
    {0x6F, 0xffaf, 0},       // number-pad /
    {0x90, 0xff7f, 0},       // Num Lock
    {0x91, 0xff14, 0},       // Scroll Lock
    {0xA6, 0x1008ff26, 0},   // Browser Back
    {0xA7, 0x1008ff27, 0},   // Browser Forward
    {0xA8, 0x1008ff29, 0},   // Browser Refresh
    {0xA9, 0x1008ff28, 0},   // Browser Stop
    {0xAA, 0x1008ff1b, 0},   // Browser Search
    {0xAB, 0x1008ff30, 0},   // Browser Favorites
    {0xAC, 0x1008ff18, 0},   // Browser Home
    {0xAD, 0x1008ff12, 0},   // Volume Mute
    {0xAE, 0x1008ff11, 0},   // Volume Down
    {0xAF, 0x1008ff13, 0},   // Volume Up
    {0xB0, 0x1008ff17, 0},   // Next Track
    {0xB1, 0x1008ff16, 0},   // Previous Track
    {0xB2, 0x1008ff15, 0},   // Stop
    {0xB3, 0x1008ff14, 0},   // Play/Pause
    {0xB4, 0x1008ff19, 0},   // Mail
    {0xB5, 0x1008ff32, 0},   // Media
    {0xB6, 0x1008ff40, 0},   // Application 1
    {0xB7, 0x1008ff41, 0},   // Application 2
    {0xBA, 0x003b, 0},       // ;
    {0xBB, 0x003d, 0},       // =
    {0xBC, 0x002c, 0},       // ,
    {0xBD, 0x002d, 0},       // -
    {0xBE, 0x002e, 0},       // .
    {0xBF, 0x002f, 0},       // /
    {0xC0, 0x0060, 0},       // `
    {0xDB, 0x005b, 0},       // [
    {0xDC, 0x005c, 0},       // backslash
    {0xDD, 0x005d, 0},       // ]
    {0xDE, 0x0027, 0},       // '
    {0xE2, 0x003c, 0},       // the extra key of 102-key keyboards: <
};

// Runs of codes whose keysyms are consecutive too.
struct Run {
    std::uint16_t firstKey;
    std::uint16_t count;
    std::uint32_t firstKeysym;
};
constexpr Run kRuns[] = {
    {0x30, 10, 0x0030},  // 0-9
    {0x41, 26, 0x0061},  // A-Z: the unshifted (lower-case) keysym names the key
    {0x60, 10, 0xffb0},  // number-pad 0-9
    {0x70, 24, 0xffbe},  // F1-F24
};

constexpr std::size_t RowCount()
{
    std::size_t n = std::size(kNamedKeys);
    for (const Run& run : kRuns) {
        n += run.count;
    }
    return n;
}

constexpr std::array<VirtualKeyRow, RowCount()> BuildTable()
{
    std::array<VirtualKeyRow, RowCount()> rows{};
    std::size_t n = 0;
    for (const VirtualKeyRow& row : kNamedKeys) {
        rows[n++] = row;
    }
    for (const Run& run : kRuns) {
        for (std::uint16_t i = 0; i < run.count; ++i) {
            rows[n++] = {static_cast<std::uint16_t>(run.firstKey + i), run.firstKeysym + i, 0};
        }
    }
    std::sort(rows.begin(), rows.end(),
              [](const VirtualKeyRow& a, const VirtualKeyRow& b) { return a.virtualKey < b.virtualKey; });
    return rows;
}

constexpr auto kTable = BuildTable();

}  // namespace

std::span<const VirtualKeyRow> VirtualKeyTable()
{
    return kTable;
}

std::uint32_t KeysymForVirtualKey(std::uint16_t virtualKey, bool extended)
{
    const auto it = std::lower_bound(kTable.begin(), kTable.end(), virtualKey,
                                     [](const VirtualKeyRow& row, std::uint16_t vk) { return row.virtualKey < vk; });
    if (it == kTable.end() || it->virtualKey != virtualKey) {
        return 0;
    }
    return extended && it->extendedKeysym != 0 ? it->extendedKeysym : it->keysym;
}

std::optional<VirtualKey> VirtualKeyForKeysym(std::uint32_t keysym)
{
    if (keysym >= 0x41 && keysym <= 0x5a) {
        keysym += 0x20;
    }
    for (const VirtualKeyRow& row : kTable) {
        if (row.keysym == keysym) {
            return VirtualKey{row.virtualKey, false};
        }
        if (row.extendedKeysym != 0 && row.extendedKeysym == keysym) {
            return VirtualKey{row.virtualKey, true};
        }
    }
    return std::nullopt;
}

}  // namespace vemaris
