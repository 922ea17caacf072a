#pragma once
// Text in memory is UTF-8; the settings file holds CP932 or, for what CP932 cannot hold,
// UTF-16LE. Conversions go through iconv.
#include <optional>
#include <string>
#include <string_view>

namespace vemaris {

// The CP932 bytes of text, or nothing when CP932 cannot hold it exactly (characters it
// lacks, or ones it would bring back as a different character, like U+301C).
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
// Bytes CP932 does not define become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-16LE bytes, or nothing for text that is not valid UTF-8.
std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8);
// Unpaired surrogates and a dangling odd byte become U+FFFD.
std::string Utf16LeToUtf8(std::string_view utf16le);

}  // namespace vemaris
