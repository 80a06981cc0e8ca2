#include "bike/MotoProceduralIKHandler.h"

#include <string>

#include "bike/MotoAnimController.h"
#include "bike/MotoController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "platform/math/Scalar.h"

namespace motorua {

namespace {

// Values from another device are finite (the network refuses the rest) but may be anything;
// a pose is only built from values within what a bike can show.
float shownAngle(float degrees) {
  return clamp(degrees, -360.0f, 360.0f);
}
Vec3 shownDirection(Vec3 d) {
  float l = d.length();
  return l > 1 ? d / l : d;
}

}  // namespace

void MotoProceduralIKHandler::reflect(Reflector& r) {
  r.field("leanFowardAngle", leanFowardAngle);
  r.field("leanSidewaysAngle", leanSidewaysAngle);
  r.field("isOnWheelie", isOnWheelie);
  r.field("impactDirectionNV", impactDirectionNV);
  r.field("turnAngleXNV", turnAngleXNV);
  r.field("stuntModeBodyNV", stuntModeBodyNV);
  r.field("wheelieFactorNV", wheelieFactorNV);
  r.field("chestIKRange", chestIKRange);
  r.field("headIKRange", headIKRange);
  r.field("hipIKRange", hipIKRange);
  r.field("MaxMin", MaxMin);
  r.field("rotationOffset", rotationOffset);
  r.field("wheelieForwardLeanMul", wheelieForwardLeanMul);
}

void MotoProceduralIKHandler::onCreate() {
  if (GameObject* parent = gameObject().parent())
    motoController = parent->getComponent<MotoController>();
  motoAnimController = gameObject().getComponent<MotoAnimController>();
  if (MotoAnimController* a = motoAnimController.get()) {
    if (a->hipIK) hipRange = a->hipIK->getComponent<MultiParentConstraint>();
    if (a->chestIK) chestRange = a->chestIK->getComponent<TwoBoneIKConstraint>();
    if (a->headIK) headRange = a->headIK->getComponent<MultiAimConstraint>();
  }
  if (chestRange) chestIKTarget = chestRange->data.target;
  if (Transform* t = chestIKTarget.get()) {
    chestOffset = t->localPosition();
    initialChestRotationX = t->eulerAngles().x;
  }

  std::string missing;
  auto need = [&](bool have, const char* what) {
    if (!have) missing += missing.empty() ? what : std::string(", ") + what;
  };
  need(bool(motoController), "MotoController on the parent");
  need(bool(motoAnimController), "MotoAnimController");
  need(bool(hipRange), "hip multi-parent constraint");
  need(bool(chestRange), "chest two-bone constraint");
  need(bool(chestIKTarget), "chest constraint target");
  need(bool(headRange), "head multi-aim constraint");
  ready_ = missing.empty();
  if (!ready_)
    log().error("MotoProceduralIKHandler " + gameObject().path() + ": missing " + missing +
                "; the rider is not posed");
}

void MotoProceduralIKHandler::onFrame() {
  if (!ready_) return;
  MotoController& moto = *motoController;
  const bool owner = isOwner();
  const float dt = float(world().deltaTime());

  // 1. Constraint weights from the speed.
  chestRange->setWeight(clamp(moto.shownPickUpSpeed(), chestIKRange.x, chestIKRange.y));
  hipRange->setWeight(0);
  headRange->setWeight(clamp(motoAnimController->speed.value(), headIKRange.x, headIKRange.y));

  // 2. and 3. The owner publishes last frame's pitch, then measures this frame's.
  if (owner) {
    turnAngleXNV.set(turnAngleX);
    stuntModeBodyNV.set(stuntModeBody);
    wheelieFactorNV.set(wheelieFactor);
    impactDirectionNV.set(impactDirection);
    float x = moto.transform().eulerAngles().x;
    turnAngleX = x > 180 ? x - 360 : x;
  }

  const float lean = clamp(moto.shownLean(), -1.0f, 1.0f);
  const float side = shownAngle(leanSidewaysAngle.value());
  const bool wheelie = isOnWheelie.value();

  // 4. and 5. The chest target keeps its distance from the rider's origin and swings with the
  // lean; the owner's copy swings it a little further than the others show.
  Vec3 p = owner
               ? chestOffset + Vec3{-0.25f * lean, wheelieFactor, 0} + 0.05f * impactDirection
               : chestOffset + Vec3{-0.35f * lean, clamp(wheelieFactorNV.value(), -1.0f, 1.0f), 0} +
                     0.05f * shownDirection(impactDirectionNV.value());
  float a = wheelie ? 0.0f : rotationOffset.x;
  float b = owner ? 1.1f * side : side;
  chestIKTarget->setLocalPosition(p.length() * (Quat::euler(a, 0, b) * Vec3::up()));

  // 6. The rider tilts forward on a wheelie and rolls with a third of the side lean.
  float pitch =
      wheelie ? shownAngle(leanFowardAngle.value()) * wheelieForwardLeanMul : rotationOffset.x;
  Transform& rider = transform();
  rider.setLocalRotation(Quat::euler(pitch, 0, side / 3));

  // The riding clips follow the same lean and wheelie the pose is built from.
  if (Animator* an = motoAnimController->anim.get()) {
    (void)an->setFloat("Lean", side);
    (void)an->setBool("Wheelie", wheelie);
  }

  // 7. It slides back along the bike, further on a wheelie.
  Vec3 pos = rider.localPosition();
  float target = -(wheelie ? MaxMin.x : MaxMin.y);
  pos.z += (target - pos.z) * 5 * dt;
  rider.setLocalPosition(pos);
}

}  // namespace motorua
