#include "bike/FrontWheel.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"
#include "platform/math/SmoothDamp.h"

namespace motorua {

void FrontWheel::reflect(Reflector& r) {
  r.field("rotationSpeed", rotationSpeed);
  r.field("smoothFactor", smoothFactor);
}

void FrontWheel::onFrame() {
  float dt = float(world().deltaTime());
  // Each frame eases from 0 again and only the velocity carries over, so the wheel settles far
  // below rotationSpeed, at a rate that depends on the frame rate.
  float a = smoothDamp(0, rotationSpeed * dt, currentVelocity, 1 / smoothFactor, kInfinity, dt);
  Transform& t = transform();
  t.setLocalRotation(t.localRotation() * Quat::angleAxis(a, Vec3::right()));
}

}  // namespace motorua
