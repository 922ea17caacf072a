#pragma once
#include "imaging/picture.h"

namespace vemaris::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard contents with the picture; the program keeps serving it.
    virtual bool setPicture(const Picture& picture) = 0;
};

} // namespace vemaris::platform
