// The settings reader under libFuzzer: any bytes, never a crash; a refused file leaves the
// settings as they were, and what is accepted writes back and reads again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/settings.h"
#include "settings/settings_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vemaris::AppSettings defaults("/opt");
    vemaris::AppSettings s("/opt");
    if (!vemaris::ReadSettings(s, std::span<const std::uint8_t>(data, size))) {
        if (!(s == defaults)) __builtin_trap();
        return 0;
    }
    const auto once = vemaris::SerializeSettings(s);
    vemaris::AppSettings again("/opt");
    if (!vemaris::ReadSettings(again, once) || vemaris::SerializeSettings(again) != once) __builtin_trap();
    return 0;
}
