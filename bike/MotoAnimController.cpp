/*
 * Poses and shows the rider from references found once in onCreate; if a required one is absent,
 * ready_ stays false and onFrame does nothing. Each frame the owner writes speed, and every copy
 * reads it to blend the two foot constraints in opposite directions. The dislodged flag in
 * CrashState decides visibility: the owner clears it with the R key or through Respawn, and the
 * other copies follow it.
 */
#include "bike/MotoAnimController.h"

#include <string>

#include "bike/MotoController.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

namespace motorua {

void MotoAnimController::reflect(Reflector& r) {
  r.field("speed", speed);
  r.field("hipIK", hipIK);
  r.field("chestIK", chestIK);
  r.field("headIK", headIK);
  r.field("leftFootIK", leftFootIK);
  r.field("leftFootIdleIK", leftFootIdleIK);
  r.field("characterGeometry", characterGeometry);
  r.field("helmet", helmet);
  r.field("externalCharacter", externalCharacter);
  r.field("disable", disable);
}

void MotoAnimController::onCreate() {
  input_ = &world().systemOrAdd<Input>();
  GameObject* parent = gameObject().parent();
  if (parent) {
    Controladordamoto = parent->getComponent<MotoController>();
    MotoStatus = parent->getComponent<CrashState>();
  }
  if (hipIK && hipIK->parent()) rig = hipIK->parent()->getComponent<Rig>();
  if (MotoStatus) {
    onOffBike = MotoStatus->onBike;
    if (characterGeometry) characterGeometry->setActive(MotoStatus->onBike);
    if (helmet) helmet->setActive(MotoStatus->onBike);
    if (externalCharacter) externalCharacter->setActive(!MotoStatus->onBike);
  }
  anim = gameObject().getComponent<Animator>();
  if (leftFootIK) leftFoot = leftFootIK->getComponent<TwoBoneIKConstraint>();
  if (leftFootIdleIK) leftFootIdle = leftFootIdleIK->getComponent<TwoBoneIKConstraint>();
  if (leftFoot) leftFoot->setWeight(0);
  capsule_ = gameObject().getComponent<CapsuleCollider>();

  // A rider without these cannot be posed; say so once instead of failing every frame.
  std::string missing;
  auto need = [&](bool have, const char* what) {
    if (!have) missing += missing.empty() ? what : std::string(", ") + what;
  };
  need(bool(characterGeometry), "characterGeometry");
  // leftFoot is unset when leftFootIK is missing and also when that object has no
  // TwoBoneIKConstraint; both cases are reported under the field's name.
  need(bool(leftFoot), "leftFootIK");
  need(bool(leftFootIdle), "leftFootIdleIK");
  need(bool(Controladordamoto), "MotoController on the parent");
  need(bool(MotoStatus), "crash state on the parent");
  need(bool(hipIK), "hipIK");
  ready_ = missing.empty();
  if (!ready_)
    log().error("MotoAnimController " + gameObject().path() + ": missing " + missing +
                "; the rider stays idle");
}

void MotoAnimController::showRider(bool on) {
  if (helmet) helmet->setActive(on);
  characterGeometry->setActive(on);
}

void MotoAnimController::setCapsule(bool on) {
  if (capsule_) capsule_->setEnabled(on);
}

void MotoAnimController::onFrame() {
  if (!ready_) return;
  MotoController& moto = *Controladordamoto;
  CrashState& status = *MotoStatus;
  const bool owner = isOwner();
  // 1. The forward speed, from the owner's simulation.
  if (owner) {
    // The body's velocity is in world space. Turned into the bike's own axes, its z is the forward
    // part, so rolling back at 3 m/s gives -3.
    Vec3 v = moto.rb->velocity();
    speed.set(moto.transform().inverseTransformDirection(v).z);
  }
  // 2. Thrown off: hidden; only the owner can bring the rider back with R.
  if (status.dislodged.value()) {
    showRider(false);
    if (owner) setCapsule(false);
    if (input_->wentDown(Key::R) && owner) {
      showRider(true);
      status.dislodged.set(false);
      setCapsule(true);
    }
  }
  // 3. Other copies show the rider as soon as the owner clears the flag.
  if (!owner && !status.dislodged.value()) showRider(true);
  // Tested after the speed and crash steps, so those go on during a trick while both foot weights
  // keep their last values.
  if (disable) return;
  // 4. The left foot: on the peg when riding on, down on the ground when stopping.
  float v = speed.value();
  // Exactly 5 m/s counts as stopping, as does any backward speed, unless the bike is on a wheelie.
  bool riding = v > 5 || moto.isOnWheelie;
  float k = 10 * float(world().deltaTime());
  float peg = leftFoot->weight(), ground = leftFootIdle->weight();
  // Each weight covers the fraction k of its remaining distance per frame. At 60 frames a second k
  // is about 0.17, so the peg weight goes from 0 to 0.17, then 0.31, while the ground weight falls
  // from 1 to 0.83, then 0.69.
  leftFoot->setWeight(peg + ((riding ? 1.0f : 0.0f) - peg) * k);
  leftFootIdle->setWeight(ground + ((riding ? 0.0f : 1.0f) - ground) * k);
}

void MotoAnimController::Respawn() {
  if (!isOwner()) {
    log().error("MotoAnimController.Respawn on " + gameObject().path() +
                ": only the bike's owner can bring its rider back");
    return;
  }
  characterGeometry->setActive(true);
  setCapsule(true);
  MotoStatus->dislodged.set(false);
  if (helmet) helmet->setActive(true);
}

}  // namespace motorua
