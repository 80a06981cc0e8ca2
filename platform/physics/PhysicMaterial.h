#pragma once
// Friction and bounce of a surface. Materials are shared objects: every collider naming the
// same material id holds the same instance, and a change applies from the next step on.

#include <string>

#include "platform/core/Reflect.h"

namespace motorua {

/// How the values of two touching materials combine. With two different modes the one
/// listed later here wins (Average < Minimum < Multiply < Maximum).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
  std::string name;
  float staticFriction = 0.6f;   // friction coefficient while the contact is not sliding
  float dynamicFriction = 0.6f;  // friction coefficient while sliding (faster than 5 cm/s)
  float bounciness = 0.0f;       // restitution, 0 ... 1
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  void reflect(Reflector& r) {
    r.field("staticFriction", staticFriction);
    r.field("dynamicFriction", dynamicFriction);
    r.field("bounciness", bounciness);
    r.field("frictionCombine", frictionCombine);
    r.field("bounceCombine", bounceCombine);
  }
};

/// Combined value of a and b under the two modes.
float combineMaterialValues(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb);

}  // namespace motorua
