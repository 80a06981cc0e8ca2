#pragma once
// A component with no fields and no behaviour, kept so templates naming it still load.

#include "platform/core/Component.h"

namespace motorua {

class MobileController23 : public Component {};

}  // namespace motorua
