#pragma once
// The stamp's font record as the settings keep it, and as the text and font-dialog interfaces
// take it: the same fields, so the two conversions are exact inverses.
#include "platform/text.h"
#include "settings/settings.h"

namespace vemaris {

platform::TextFont ToTextFont(const LogFont& f);
LogFont ToLogFont(const platform::TextFont& t);

} // namespace vemaris
