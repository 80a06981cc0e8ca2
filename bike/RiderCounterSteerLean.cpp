/*
 * Turns the rider's two IK targets away from the steering while the bike is on a wheelie. onCreate
 * stores their local rotations as the rest pose, or disables the component if either target is
 * unset. onAfterFrame then picks a goal, either that pose or an offset from it, and blends both
 * targets towards it.
 */
#include "bike/RiderCounterSteerLean.h"

#include <cmath>

#include "bike/MotoController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

void RiderCounterSteerLean::reflect(Reflector& r) {
  r.field("chestIKTarget", chestIKTarget);
  r.field("headIKTarget", headIKTarget);
  r.field("activeThreshold", activeThreshold);
  r.field("chestYawMul", chestYawMul);
  r.field("chestRollMul", chestRollMul);
  r.field("headYawMul", headYawMul);
  r.field("headRollMul", headRollMul);
  r.field("smoothSpeed", smoothSpeed);
}

void RiderCounterSteerLean::onCreate() {
  moto = gameObject().getComponent<MotoController>();
  if (!chestIKTarget || !headIKTarget) {
    log().error("RiderCounterSteerLean: arraste os IK targets no inspector.");
    setEnabled(false);
    return;
  }
  chestOrig = chestIKTarget->localRotation();
  headOrig = headIKTarget->localRotation();
}

void RiderCounterSteerLean::onAfterFrame() {
  MotoController& m = *moto;
  Transform& chest = *chestIKTarget;
  Transform& head = *headIKTarget;
  // Clamped so that a long frame stops at the goal: with smoothSpeed 8, a 1/60 s frame blends
  // about 0.13 of the way, and one of 0.125 s or more all of it.
  float f = clamp01(float(world().deltaTime()) * smoothSpeed);
  float s = m.customSteerAxis;
  Quat chestGoal = chestOrig, headGoal = headOrig;
  if (m.isOnWheelie && std::fabs(s) >= activeThreshold) {
    // Offsets start from the stored pose, not the current one, so they can't add up over frames.
    // Steering 1 with the default multipliers yaws the chest -45 degrees and rolls it 9.
    chestGoal = Quat::euler(0, chestYawMul * s * -90, s * chestRollMul * 45) * chestOrig;
    headGoal = Quat::euler(0, headYawMul * -s * 60, s * headRollMul * 30) * headOrig;
  }
  chest.setLocalRotation(slerp(chest.localRotation(), chestGoal, f));
  head.setLocalRotation(slerp(head.localRotation(), headGoal, f));
}

}  // namespace motorua
