#pragma once
// What the bike needs of the chase camera on the main camera: the transform it follows. The
// chase-camera component derives from this; the local player's bike sets the target at start.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace motorua {

class ChaseCamera : public Component {
 public:
  Ref<Transform> target;  // the bike root the camera follows
};

}  // namespace motorua
