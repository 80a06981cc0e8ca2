// The bike controller's stunt torques: the air rotation, the wheelie (its hold, wobble and
// steering) and the stoppie, and the wheelie balance lock of the automatic gearbox. All of them
// act on the body only on the owner's copy, inside its physics step.

#include <cmath>

#include "bike/MotoController.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

namespace {

constexpr float kLockReleaseTilt = 60.0f;  // degrees
constexpr float kStoppieSpin = -30.0f;     // rad/s the rear wheel must spin below for a stoppie

}  // namespace

void MotoController::TravarGrau() {
  dormindoNoGrau = true;
  anguloTravado = rb->rotation();
  rb->setConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
}

void MotoController::LiberarGrau() {
  dormindoNoGrau = false;
  rb->setConstraints(RigidbodyConstraints::None);
}

void MotoController::balanceLock(float dt) {
  float tilt = tiltOf(transform().rotation());
  if (!dormindoNoGrau && tilt >= wheelie.anguloTravaGrau && isOnWheelie) TravarGrau();
  if (!dormindoNoGrau) return;
  if (tilt <= kLockReleaseTilt || customAccelerationAxis < 0) {
    LiberarGrau();
  } else {
    rb->moveRotation(slerp(rb->rotation(), anguloTravado, 15 * dt));
    rb->setAngularVelocity(Vec3::zero());
  }
}

void MotoController::airRotation(float raw) {
  // The throttle lifts the nose in the air, the brake lowers it.
  rb->addTorque(transform().right() * raw * -3.0f * airTimeSettings.airTimeRotationSensitivity,
                ForceMode::Impulse);
}

void MotoController::wheelieTorques() {
  auto& ds = dsCONFIG;
  float accel = customAccelerationAxis;
  float steer = customSteerAxis;
  float t = float(world().time());
  float p = pitchOf(transform().rotation());
  if (accel < 0) manterGrau = false;
  if (wheelieInput && p >= wheelie.AngleLimit - 10) manterGrau = true;
  if (manterGrau) {
    if (p < wheelie.AngleLimit) {
      rb->setAngularDrag(ds.WheelieDrag);
      rb->addRelativeTorque({-5 * ds.WheelieMultiplier, 0, 0}, ForceMode::Acceleration);
    }
    return;
  }
  rb->setAngularDrag(wheelie.wheelieDragNormal);
  if (p >= wheelie.AngleLimit) return;
  float side = 0.5f * wheelie.lateralIntensidade * std::sin(t * wheelie.lateralFrequencia);
  if (wheelieInput && accel > 0) {
    float a = accel * ds.WheelieMultiplier;
    float wobble = 0.6f * wheelie.molejoIntensidade * std::sin(t * wheelie.molejoFrequencia);
    rb->addRelativeTorque({-a * (5 + wobble), 0, -a * steer * side}, ForceMode::Acceleration);
  }
  if (isOnWheelie) {
    rb->addRelativeTorque({0, steer * ds.wheelieAngularMultiplier, steer * steer * side},
                          ForceMode::Acceleration);
    if (accel < 0)
      rb->addRelativeTorque({-5 * accel * ds.WheelieBrakeForce, 0, 0}, ForceMode::Acceleration);
  }
}

void MotoController::stoppieTorques() {
  // Below the stoppie's pitch limit every step sets the drag and the constraints, so a freeze
  // set elsewhere lasts only until here.
  auto& ds = dsCONFIG;
  float accel = customAccelerationAxis;
  if (!(pitchOf(transform().rotation()) < wheelie.AngleLimitStoppie)) return;
  if (stoppieInput && deltaAngularVelocity < kStoppieSpin) {
    rb->setAngularDrag(ds.StoppieDrag);
    rb->addRelativeTorque({5 * accel * ds.StoppieMultiplier, 0, 0}, ForceMode::Acceleration);
    if (isOnStoppie) rb->setConstraints(RigidbodyConstraints::FreezeRotationY);
  } else {
    rb->setAngularDrag(2);
    if (!isOnStoppie) rb->setConstraints(RigidbodyConstraints::None);
  }
  if (isOnStoppie) {
    rb->addRelativeTorque({0, customSteerAxis * ds.StoppieAngularMultiplier, 0},
                          ForceMode::Acceleration);
    if (accel < 0)
      rb->addRelativeTorque({-5 * accel * ds.StoppieBrakeForce, 0, 0}, ForceMode::VelocityChange);
  }
}

}  // namespace motorua
