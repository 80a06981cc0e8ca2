// The drive side of the bike controller's physics step: the automatic gearbox by speed bands
// and the manual one from the gear HUD, the shift pause, the rear-wheel torque, the drive
// force, the reverse push and the brake, the throttle grip and the published pick-up speed.

#include <charconv>

#include "bike/MotoController.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

namespace {

constexpr float kShiftPause = 0.15f;  // s of game time with gear 0 during a shift

}  // namespace

int MotoController::automaticGear(float speed, int numOfGears) {
  int n = numOfGears < 1 ? 1 : numOfGears;
  int gear = clamp(floorToInt((double(speed) + n) / n), 0, n);
  for (int i = 0; i < 5; ++i) {
    if (GearSpeedBands[i] <= speed && speed < GearSpeedBands[i + 1]) return i;
  }
  return gear;
}

float MotoController::automaticGearRatio(float speed, int numOfGears, int gear) {
  float n = float(numOfGears < 1 ? 1 : numOfGears);
  return clamp01((speed + n) / n - float(gear));
}

std::string MotoController::speedometerText(double kmh) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, roundToEvenInt(kmh));
  (void)ec;
  return std::string(buf, end);
}

int MotoController::gearCount() const {
  return engineSettings.numOfGears < 1 ? 1 : engineSettings.numOfGears;
}

float MotoController::GetSpeed() const {
  return rb->velocity().length();
}

Routine MotoController::gearChangeRoutine(float time) {
  changeGear = false;
  engineSettings.currentGear = 0;
  co_await waitSeconds(time);
  changeGear = true;
}

void MotoController::GearChange(float time) {
  startRoutine(gearChangeRoutine(time));
}

void MotoController::twistGrip(bool open, float dt) {
  if (!motoGeometry.HandleHandRotationObj) return;
  static const Quat kOpen = Quat::euler(-40, 5, 0);
  Transform& grip = motoGeometry.HandleHandRotationObj->transform();
  grip.setLocalRotation(nlerp(grip.localRotation(), open ? kOpen : Quat::identity(), 5 * dt));
}

void MotoController::automaticGearbox(float u, float raw, float dt) {
  int n = gearCount();
  // The shift is seen one step late, against the gear of the previous step.
  if (currGear != prevGear) GearChange(kShiftPause);
  prevGear = currGear;
  currGear = automaticGear(GetSpeed(), n);
  balanceLock(dt);
  if (changeGear) engineSettings.currentGear = currGear;
  engineSettings.gearRatio = automaticGearRatio(GetSpeed(), n, currGear);
  // The rear wheel gets no torque in gear 0 or during a shift; the drive force goes on.
  Vec3 forward = transform().forward();
  if (raw > 0) {
    twistGrip(true, dt);
    float c = float(clamp(engineSettings.currentGear, 0, 1));
    rWheelRb->addTorque(transform().right() * engineSettings.torque * customAccelerationAxis * c,
                        ForceMode::Force);
  } else {
    twistGrip(false, dt);
  }
  if (raw > 0 && !isAirborne)
    rb->addForce(forward * engineSettings.accelerationCurve.evaluate(engineSettings.gearRatio));
  // Below the reversing speed the brake also pushes backwards; once reversing faster than
  // 5 m/s the brake itself lets go.
  float brakeCurve = engineSettings.accelerationCurve.evaluate(customAccelerationAxis);
  if (u < engineSettings.reversingSpeed && raw < 0 && !isAirborne)
    rb->addForce(-forward * brakeCurve * 0.5f);
  isReversing = transform().inverseTransformDirection(rb->velocity()).z < -5;
  if (raw < 0 && !isReversing && !isAirborne) rb->addForce(-forward * brakeCurve * 2.0f);
  pickUpSpeed.set(std::min(0.2f * u, 1.0f));
}

void MotoController::manualGearbox(float u, float raw, float dt) {
  // No rear-wheel torque and no balance lock here; pushes are accelerations, whatever the mass.
  if (Marcha != prevGear) GearChange(kShiftPause);
  prevGear = Marcha;
  if (changeGear) engineSettings.currentGear = Marcha;
  engineSettings.gearRatio = clamp01(float(Marcha) / float(gearCount()));
  float cap = engineSettings.gearRatio * engineSettings.topSpeed;
  float curve = engineSettings.accelerationCurve.evaluate(engineSettings.gearRatio);
  Vec3 forward = transform().forward();
  if (raw > 0 && u < cap) {
    twistGrip(true, dt);
    rb->addForce(forward * curve * 0.025f, ForceMode::Acceleration);
  } else {
    twistGrip(false, dt);
  }
  if (raw < 0 && !isAirborne) rb->addForce(-forward * curve * 0.01f, ForceMode::Acceleration);
  isReversing = transform().inverseTransformDirection(rb->velocity()).z < -5;
  if (raw < 0 && !isReversing && !isAirborne)
    rb->addForce(-forward * curve * 0.025f, ForceMode::Acceleration);
  pickUpSpeed.set(std::min(0.2f * u, 1.0f));
}

}  // namespace motorua
