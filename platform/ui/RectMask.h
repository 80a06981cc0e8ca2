#pragma once
// Clips the drawing of its element's children to the element's rect: a window onto something
// larger (a map that scrolls under a fixed marker).

#include "platform/core/Component.h"

namespace motorua {

class RectMask : public Component {};

}  // namespace motorua
