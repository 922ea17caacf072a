#pragma once
// The platform interfaces speak in the program's one point and rectangle type.
#include "settings/geometry.h"

namespace vemaris::platform {

using vemaris::Point;
using vemaris::Rect;

} // namespace vemaris::platform
