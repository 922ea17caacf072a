#pragma once
// printf-style formatting into a std::string, for the fixed texts of names and stamps.
#include <string>

namespace vemaris::detail {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vemaris::detail
