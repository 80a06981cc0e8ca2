#pragma once
// Kept for the scenes that hold it: it does nothing.

#include "platform/core/Component.h"

namespace motorua {

class Fps : public Component {};

}  // namespace motorua
