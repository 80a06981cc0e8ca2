#pragma once
// Moves its object at a constant velocity.

#include "platform/core/Component.h"
#include "platform/math/Vec.h"

namespace motorua {

class Movement : public Component {
 public:
  Vec3 movementVector;  // world units per second

  void reflect(Reflector& r) override { r.field("movementVector", movementVector); }
  void onFrame() override;
};

}  // namespace motorua
