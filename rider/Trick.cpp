/*
 * Follows the wheelie angle of MotoStatus and poses the rider with it. Each frame blend turns the
 * angle into progress; when that leaves 0 StartAnimation takes the limbs over, and when it is back
 * at 0 StopAnimation returns them. The rest of the frame sets constraint weights, ground contact
 * and marker swings, and onAfterFrame turns the handlebar by the same progress. The riding pose
 * must be captured first, because StopAnimation restores from it.
 */
#include "rider/Trick.h"

#include <cmath>

#include "bike/HandController.h"
#include "bike/MotoAnimController.h"
#include "bike/MotoController.h"
#include "bike/MotoProceduralIKHandler.h"
#include "platform/anim/Rig.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"
#include "platform/physics/PhysicsWorld.h"
#include "rider/MotoStatus.h"

namespace motorua {

namespace {
// The local rotation as Euler angles each in 0 ... 360, as the riding pose is captured.
Vec3 eulerOf(const Transform& t) {
  Vec3 e = t.localEulerAngles();
  // One turn is added or taken: -10 becomes 350 and 360 becomes 0.
  auto wrap = [](float a) { return a < 0 ? a + 360 : (a >= 360 ? a - 360 : a); };
  return {wrap(e.x), wrap(e.y), wrap(e.z)};
}
constexpr float kBlendRate = 3;         // 1 / s: AfterValue blends in or out in a third of a second
constexpr float kGroundRayLift = 0.5f;  // m above the marker the ground ray starts
// From 0.5 m above, the ray ends 0.06 m below the marker, so ground a little under it still
// counts.
constexpr float kGroundRayLength = 0.56f;
constexpr float kAboveGround = 0.05f;  // m a grounded limb is kept above the hit
}  // namespace

void Limb::reflect(Reflector& r) {
  r.field("limbToMove", limbToMove);
  r.field("moveTo", moveTo);
  r.field("parent", parent);
  r.field("hand", hand);
  r.field("tIk", tIk);
  r.field("mIk", mIk);
  r.field("willTouchGround", willTouchGround);
}

void ProceduralLimbAnim::reflect(Reflector& r) {
  r.field("limbIndex", limbIndex);
  r.field("tipo", tipo);
  r.field("intensidade", intensidade);
  r.field("frequencia", frequencia);
  r.field("eixo", eixo);
  r.field("offset", offset);
}

void Trick::reflect(Reflector& r) {
  NetworkBehaviour::reflect(r);
  r.field("mode", mode);
  r.field("start", start);
  r.field("end", end);
  r.field("limbs", limbs);
  r.field("proceduralAnims", proceduralAnims);
  r.field("willDisableHandles", willDisableHandles);
  r.field("handleRotationWhenDisabled", handleRotationWhenDisabled);
}

void Trick::onCreate() {
  findAndCapture();
  origMoveToPos.clear();
  for (Limb& l : limbs) origMoveToPos.push_back(l.moveTo->transform().localPosition());
  if (mode == Mode::WheelieAngle && !(end > start))
    log().warning(gameObject().path() + ": a trick's end must lie above its start; it now " +
                  "snaps in at its start");
}

// The bike's parts on the bike root, and the riding pose of every limb.
void Trick::findAndCapture() {
  GameObject& bike = *Ref<GameObject>(gameObject().parent());
  mt = bike.getComponent<MotoController>();
  ms = bike.getComponent<MotoStatus>();
  mAnim = bike.getComponentInChildren<MotoAnimController>();
  mIK = bike.getComponentInChildren<MotoProceduralIKHandler>();
  for (Limb& l : limbs) {
    Transform& t = l.limbToMove->transform();
    // Must be read while the limb still has its riding parent; captured during a pose, the trick's
    // place would be restored as the riding one.
    l.firstParent = t.parent();
    l.firstPosition = t.localPosition();
    l.firstRotation = eulerOf(t);
  }
}

float Trick::blend(float a, float dt) const {
  // AfterValue moves progress by time, not by angle: a frame of 0.02 s changes it by 0.06.
  if (mode == Mode::AfterValue)
    return a >= start ? std::min(progress + kBlendRate * dt, 1.0f)
                      : std::max(progress - kBlendRate * dt, 0.0f);
  // Without a span to blend over, the pose is simply on from `start`.
  if (!(end > start)) return a >= start ? 1.0f : 0.0f;
  // With start 20 and end 60, an angle of 30 gives 10 / 40 = 0.25.
  return clamp01((a - start) / (end - start));
}

void Trick::onFrame() {
  const float dt = float(world().deltaTime());
  progress = blend(ms->wheelieAngle, dt);
  // In AfterValue mode this stays true below start until progress has run down to 0, so the limbs
  // are released only after the blend out.
  bool posing = progress > 0;
  if (posing != last) {
    if (posing)
      StartAnimation();
    else
      StopAnimation();
  }
  last = posing;

  for (Limb& l : limbs) {
    // Outside a pose the constraints go back to full weight, not to the blend's 0.
    float w = posing ? progress : 1.0f;
    if (TwoBoneIKConstraint* ik = l.tIk.get()) ik->setWeight(w);
    if (MultiParentConstraint* ik = l.mIk.get()) ik->setWeight(w);
    if (l.willTouchGround && onTrick) {
      Vec3 marker = l.moveTo->transform().position();
      auto hit = PhysicsWorld::of(world()).raycast(marker + Vec3{0, kGroundRayLift, 0}, {0, -1, 0},
                                                   kGroundRayLength);
      // With no ground in reach the limb goes to the marker itself.
      l.limbToMove->transform().setPosition(hit ? hit->point + Vec3{0, kAboveGround, 0} : marker);
    }
  }

  if (proceduralAnims.empty()) return;
  if (onTrick) {
    const float t = float(world().time());
    for (const ProceduralLimbAnim& p : proceduralAnims) {
      if (p.limbIndex < 0 || p.limbIndex >= int(limbs.size())) continue;
      float s = std::sin(p.offset + p.frequencia * t);
      // For intensidade 0.1 and s = -0.5, "pulo" gives 0.05 and "balanco" -0.05; another tipo
      // leaves the marker at rest.
      float v = p.tipo == "pulo"      ? p.intensidade * std::fabs(s)
                : p.tipo == "balanco" ? p.intensidade * s
                                      : 0.0f;
      // Offsets start from the captured position, so they do not add up over frames; of two
      // entries for one limb the later one wins.
      limbs[p.limbIndex].moveTo->transform().setLocalPosition(origMoveToPos[p.limbIndex] +
                                                              p.eixo * v);
    }
  } else {
    for (size_t i = 0; i < limbs.size(); ++i)
      limbs[i].moveTo->transform().setLocalPosition(origMoveToPos[i]);
  }
}

void Trick::StartAnimation() {
  if (!mAnim) findAndCapture();  // switched on before it was ever created
  onTrick = true;
  mAnim->disable = true;
  mIK->setEnabled(false);
  for (Limb& l : limbs) {
    Transform& t = l.limbToMove->transform();
    Transform& marker = l.moveTo->transform();
    t.setParent(l.parent.get());
    t.setPositionAndRotation(marker.position(), marker.rotation());
    if (HandController* h = l.hand.get()) h->isHandOpen = true;
  }
}

void Trick::StopAnimation() {
  onTrick = false;
  mAnim->disable = false;
  mIK->setEnabled(true);
  for (Limb& l : limbs) {
    Transform& t = l.limbToMove->transform();
    // The captured values are local to the riding parent, so that parent is set first.
    t.setParent(l.firstParent.get(), false);
    t.setLocalPosition(l.firstPosition);
    t.setLocalRotation(Quat::euler(l.firstRotation));
    // Set here as well as in onFrame, since onDisable also ends the pose through this method.
    if (TwoBoneIKConstraint* ik = l.tIk.get()) ik->setWeight(1);
    if (MultiParentConstraint* ik = l.mIk.get()) ik->setWeight(1);
    if (HandController* h = l.hand.get()) h->isHandOpen = false;
  }
  mt->disableHandles = false;
}

void Trick::onAfterFrame() {
  MotoController& m = *mt;
  if (willDisableHandles && onTrick) {
    m.disableHandles = true;
    m.motoGeometry.handles->transform().setLocalRotation(
        Quat::angleAxis(progress * handleRotationWhenDisabled, m.steering.RotationAxis));
  } else {
    m.disableHandles = false;
  }
}

void Trick::onDisable() {
  // mAnim is empty when the trick was never created, and then there is no captured pose to return
  // to.
  if (mAnim) StopAnimation();
}

}  // namespace motorua
