/*
 * Sets up the bike's front fork and rear swing arm as sprung joints, or locks them when suspension
 * is disabled, and keeps their look in step on every copy. The start step records the rest poses
 * that all later work is measured from. On network ticks the owner publishes how far each part has
 * moved from rest, and the other copies rebuild the pose from those two numbers every frame.
 */
#include "bike/MotoSuspensionManager.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

namespace {

// The most a fork slides from rest: values from other devices beyond it are forged or broken,
// and a kinematic fork moved that far would hit whatever stands nearby.
constexpr float kForkTravel = 0.1f;  // m

// Turns a missing joint into an error that names the object's path, instead of a null dereference.
ConfigurableJoint& jointOf(const Ref<GameObject>& go) {
  ConfigurableJoint* j = go->getComponent<ConfigurableJoint>();
  if (!j) throw MissingReference(go->path() + " has no ConfigurableJoint");
  return *j;
}

}  // namespace

void MotoSuspensionManager::reflect(Reflector& r) {
  r.field("enable", enable);
  r.field("fSuspension", fSuspension);
  r.field("rSuspension", rSuspension);
  r.field("frontSpring", frontSpring);
  r.field("frontDamper", frontDamper);
  r.field("rearSpring", rearSpring);
  r.field("rearDamper", rearDamper);
  r.field("frontSuspensionMesh", frontSuspensionMesh);
  r.field("spring", spring);
  r.field("fSuspensionDirection", fSuspensionDirection);
}

void MotoSuspensionManager::onStart() {
  t = subscribeNetworkTick(*this, [this] { tick(); });
  motoController = gameObject().getComponent<MotoController>();
  if (enable) {
    if (fSuspension) {
      ConfigurableJoint& j = jointOf(fSuspension);
      j.yMotion = ConfigurableJointMotion::Limited;
      // The limit has its own spring, so it is a soft stop: 0.01 m beyond it, 10000 N/m pushes
      // back with about 100 N, plus damping.
      fLimit.limit = 0.01f;
      fLimit.bounciness = 0;
      fLimit.contactDistance = 0;
      j.linearLimit = fLimit;
      fSpring.spring = 10000;
      fSpring.damper = 500;
      j.linearLimitSpring = fSpring;
      fDrive.positionSpring = frontSpring;
      fDrive.positionDamper = frontDamper;
      fDrive.maximumForce = kInfinity;
      // The drive acts as a force, not an acceleration, so spring and damper values must suit the
      // mass they carry.
      fDrive.useAcceleration = false;
      j.yDrive = fDrive;
    }
    if (rSuspension) {
      ConfigurableJoint& j = jointOf(rSuspension);
      j.angularXMotion = ConfigurableJointMotion::Free;
      rDrive.positionSpring = rearSpring;
      rDrive.positionDamper = rearDamper;
      rDrive.maximumForce = kInfinity;
      rDrive.useAcceleration = false;
      j.angularXDrive = rDrive;
    }
  } else {
    if (fSuspension) jointOf(fSuspension).yMotion = ConfigurableJointMotion::Locked;
    if (rSuspension) jointOf(rSuspension).angularXMotion = ConfigurableJointMotion::Locked;
  }
  if (spring) initialSpringScale = spring->transform().localScale();
  // Recorded even with suspension disabled, because tick() and the non-owner pose use the rest
  // values whatever enable says.
  fSuspensionInitialPos = fSuspension->transform().localPosition();
  rSuspensionAngleInitialRot = rSuspension->transform().localRotation();
}

void MotoSuspensionManager::tick() {
  if (!isOwner()) return;
  // A distance has no sign, so the direction of travel is lost here; other copies always slide the
  // fork along fSuspensionDirection.
  fSuspensionElevation.set(
      distance(fSuspension->transform().localPosition(), fSuspensionInitialPos));
  rSuspensionAngle.set(angle(rSuspensionAngleInitialRot, rSuspension->transform().localRotation()));
}

void MotoSuspensionManager::onFrame() {
  if (enable) {
    if (frontSuspensionMesh)
      frontSuspensionMesh->transform().setRotation(
          motoController->motoGeometry.handles->transform().rotation());
    if (spring && rSuspension) {
      float x = rSuspension->transform().eulerAngles().x;
      // Angles read 0 to 360, so a slightly negative pitch shows up near 360 and is skipped. At 5
      // degrees the spring's y scale is its initial value less 0.25; starting from the initial
      // scale keeps frames from adding up.
      if (x > 0 && x < 20) {
        Vec3 s = initialSpringScale;
        spring->transform().setLocalScale({s.x, s.y - clamp01(x / 20), s.z});
      }
    }
  }
  if (!isOwner()) {
    // Values from other devices are shown within what a fork and a swing arm can do; one that
    // is not finite is dropped and the last good one stays.
    if (std::isfinite(rSuspensionAngle.value()))
      shownAngle_ = clamp(rSuspensionAngle.value(), 0.0f, 180.0f);
    if (std::isfinite(fSuspensionElevation.value()))
      shownElevation_ = clamp(fSuspensionElevation.value(), 0.0f, kForkTravel);
    // Both poses are rebuilt from rest, so nothing accumulates between frames. The rest rotation
    // comes first, which turns the arm about its own x axis. A published elevation of 0.25 m is
    // shown as 0.1.
    rSuspension->transform().setLocalRotation(rSuspensionAngleInitialRot *
                                              Quat::euler(shownAngle_, 0, 0));
    fSuspension->transform().setLocalPosition(fSuspensionInitialPos +
                                              fSuspensionDirection * shownElevation_);
  }
}

void MotoSuspensionManager::onDestroy() {
  // The tick callback captures this, so it must not outlive the component.
  t.reset();
}

}  // namespace motorua
