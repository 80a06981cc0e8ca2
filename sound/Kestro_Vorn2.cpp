/*
 * Simulates revolutions in two stages: the throttle eases targetRPM toward maximum or idle, and
 * rpm follows that target. Each frame first handles a crash, then sends speed and the previous
 * rpm, then reads the throttle and looks for a new gear. A new gear starts a timed routine that
 * holds the throttle closed until it ends. Everything depends on onStart having found the bike and
 * its stock audio.
 */
#include "sound/Kestro_Vorn2.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "sound/Ease.h"
#include "sound/MotoSound.h"

namespace motorua::Tonvale {

void Kestro_Vorn2::reflect(Reflector& r) {
  r.field("waitAtShiftingValue", waitAtShiftingValue);
  r.field("revLimiter", revLimiter);
  r.field("idleRPM", idleRPM);
  r.field("maxRPM", maxRPM);
  r.field("targetRPM", targetRPM);
  r.field("accelerationRate", accelerationRate);
  r.field("decelerationRate", decelerationRate);
}

void Kestro_Vorn2::onEnable() {
  // Deactivating the object ends a running shift wait; without this its shifting state would
  // stay set and the throttle ignored until the next gear change.
  isChangingGears = false;
  // On the first enable onStart has not yet run and zuv2 is still empty, hence the test.
  if (zuv2) zuv2->isShifting = false;
}

void Kestro_Vorn2::onStart() {
  GameObject* up = gameObject().parent();
  rodax = up ? up->getComponentInParent<MotoController>() : nullptr;
  if (!rodax) return;
  bike = &rodax->gameObject();
  crash_ = bike->getComponentInParent<CrashState>();
  auto* stock = bike->getComponentInChildren<RodaxScripts::MotoSound>();
  if (!stock) return;
  // Set only once the bike and its MotoSound are both found, so onFrame can test this one
  // reference for the two.
  rodaxAudio = &stock->gameObject();
  rodaxStockAudio = stock->audioSource;
  if (rodaxStockAudio) rodaxStockAudio->setEnabled(false);
  zuv2 = gameObject().getComponentInChildren<EngineSound>();
  zuv2->maxSpeed = 250;
  currentSpeed = rodax->rb;
  zuv2->useRPMLimit = revLimiter;
  waitAtShifting = _waitAtShifting = waitAtShiftingValue;
}

bool Kestro_Vorn2::throttle() {
  bool open;
  if (rodax->isOwner()) {
    const Input* in = world().system<Input>();
    open = throttleHeld(in ? in->axis(Axis::Vertical) : 0, acelerando);
  } else {
    open = rodax->rawCustomAccelerationAxis.value() > 0;
  }
  // A thrown-off rider's engine only idles down.
  if (crash_ && crash_->dislodged.value()) open = false;
  // During a shift the throttle reads as closed, so the target eases toward idle until the wait
  // ends.
  return open && !isChangingGears;
}

float Kestro_Vorn2::roadSpeed() {
  if (rodax->isOwner()) return 2 * currentSpeed->velocity().length();
  // Another player's body is moved by transform sync and has no velocity of its own.
  const Vec3 root = bike->transform().position();
  const float dt = static_cast<float>(world().deltaTime());
  // The first call has no earlier position and gives 0 rather than a jump from the origin; a zero
  // dt is kept out of the division. Moving 0.5 in 0.02 s gives 25, returned as 50, doubled like
  // the owner's speed.
  const float v = hasLastRoot_ && dt > 0 ? (root - lastRoot_).length() / dt : 0;
  lastRoot_ = root;
  hasLastRoot_ = true;
  return 2 * v;
}

void Kestro_Vorn2::followCrash() {
  const bool thrown = crash_ && crash_->dislodged.value();
  // Acts only when the state changes, so the component is switched once per crash and once on
  // recovery.
  if (thrown == silenced_) return;
  silenced_ = thrown;
  zuv2->setEnabled(!thrown);
}

void Kestro_Vorn2::onFrame() {
  if (!rodaxAudio) {
    log().error(
        "Kestro_Vorn2: the bike's stock engine audio (MotoSound) is missing from the "
        "motorbike");
    return;
  }
  const float dt = static_cast<float>(world().deltaTime());
  followCrash();
  _currentSpeedValue = roadSpeed();
  zuv2->currentSpeed = _currentSpeedValue;
  zuv2->engineRPM = rpm;  // last frame's revolutions
  if (throttle()) {
    zuv2->gasPedalPressed = true;
    // With the default tuning and dt 0.02, a target of 900 rises by 6100 × 0.03 to 1083.
    targetRPM = ease(targetRPM, maxRPM, accelerationRate, dt);
  } else {
    zuv2->gasPedalPressed = false;
    targetRPM = ease(targetRPM, idleRPM, decelerationRate, dt);
  }
  // Gear 0 is the gearbox's pause between two gears, never a shift of its own.
  const int gear = rodax->engineSettings.currentGear;
  // Going 2, 0, 3 starts one shift, at 3, and 3, 0, 3 starts none. The first non-zero gear seen
  // also counts as a change.
  if (gear != 0 && gear != _currentGear) {
    _currentGear = gear;
    zuv2->isShifting = true;
    isChangingGears = true;
    startRoutine(WaitForShifting(waitAtShifting));
  }
  // At dt 0.02 this closes a tenth of the gap to the target each frame.
  rpm = ease(rpm, targetRPM, 5, dt);
}

Routine Kestro_Vorn2::WaitForShifting(float wait) {
  co_await waitSeconds(wait);
  zuv2->isShifting = false;
  isChangingGears = false;
  // The drop stops at idle: with idle at 900, 5000 becomes 4000 but 1500 becomes 900.
  targetRPM = std::max(targetRPM - 1000, idleRPM);
}

void Kestro_Vorn2::onAfterFrame() {
  // Picks up a wait retuned while running. A shift in progress keeps its old wait, which the
  // routine received by value.
  if (waitAtShiftingValue != _waitAtShifting) {
    waitAtShifting = waitAtShiftingValue;
    _waitAtShifting = waitAtShiftingValue;
  }
}

}  // namespace motorua::Tonvale
