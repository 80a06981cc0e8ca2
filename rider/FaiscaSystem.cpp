/*
 * Each physics step moves a temperature toward a goal set by the replicated button state, then
 * converts it into the emission rate.
 */
#include "rider/FaiscaSystem.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

void FaiscaSystem::reflect(Reflector& r) {
  r.field("buttonPressed", buttonPressed);
  r.field("temperature", temperature);
  r.field("ps", ps);
}

void FaiscaSystem::onCreate() {
  mb = gameObject().getComponent<MobileButtonHandler>();
  ps->play();
}

float FaiscaSystem::emissionRateAt(float t) {
  // At 40 the line gives -80, raised to 0; at 60 it gives 80.
  return t > 20 ? std::max(0.0f, (t - 50) * 8) : 0.0f;
}

void FaiscaSystem::onPhysicsStep() {
  if (isOwner()) buttonPressed.set(mb->buttonPressed > 0);
  float h = float(world().deltaTime());
  bool held = buttonPressed.value();
  float target = held ? 70.0f : 0.0f;
  // Heating is five times slower than cooling: a 0.02 s step closes 0.4% of the gap while held, 2%
  // once released.
  float k = held ? h / 5 : h;
  temperature += (target - temperature) * clamp(k, 0.0f, 1.0f);
  ps->setEmissionRate(emissionRateAt(temperature));
}

}  // namespace motorua
