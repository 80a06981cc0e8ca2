/*
 * Evaluates inverse-kinematics rigs on a hierarchy of transforms. Creating or destroying a rig or
 * constraint reports to the AnimSystem, and the builder rebinds when the system's generation or
 * the list of named bones differs from what it last bound. Each evaluation first puts untouched
 * bones back to their unsolved pose, then lets the constraints solve in order, then records the
 * result for the next comparison. Constraints work in world space and write local rotations or
 * positions, so a later constraint sees what earlier ones did.
 */
#include "platform/anim/Rig.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

namespace {

struct WorldPose {
  Vec3 pos;
  Quat rot;
  Vec3 scl = Vec3::one();
};

WorldPose worldPose(const Transform& t) {
  return {t.position(), t.rotation(), t.lossyScale()};
}

// Multiplies each ancestor's local rotation on the left, up to the root. A null transform skips
// the loop and gives the default Quat, so callers can pass the parent of a root object unchecked.
Quat worldRotation(const Transform* t) {
  Quat r;
  for (; t; t = t->parent()) r = t->localRotation() * r;
  return r;
}

// Undoes the parent's translation, then rotation, then scale. With an unrotated parent at x = 1
// and scale 2, world x = 5 becomes (5 - 1) / 2 = 2. An axis scaled to zero gives 0 instead of a
// division by zero.
Vec3 toLocalPoint(const WorldPose& parent, Vec3 world) {
  Vec3 d = parent.rot.inverse() * (world - parent.pos);
  auto safe = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safe(d.x, parent.scl.x), safe(d.y, parent.scl.y), safe(d.z, parent.scl.z)};
}

// In radians; `lu` and `lv` are the lengths of `u` and `v` and must not be zero. The clamp stops
// rounding from pushing the cosine just past 1, where acos returns NaN.
float angleBetween(Vec3 u, Vec3 v, float lu, float lv) {
  return std::acos(clamp(dot(u, v) / (lu * lv), -1.0f, 1.0f));
}

}  // namespace

// ---- constraints and rigs --------------------------------------------------------------------

void RigConstraint::onCreate() {
  // reflect() hands out `weight_` itself, going around setWeight, so the range is enforced again
  // here.
  weight_ = clampWeight(weight_);
  system_ = &world().systemOrAdd<AnimSystem>();
  system_->rigsChanged();
}

void RigConstraint::onDestroy() {
  // `system_` stays null until onCreate has run.
  if (system_) system_->rigsChanged();
}

void Rig::reflect(Reflector& r) {
  r.field("weight", weight_);
}

void Rig::onCreate() {
  weight_ = clampWeight(weight_);
  system_ = &world().systemOrAdd<AnimSystem>();
  system_->rigsChanged();
}

void Rig::onDestroy() {
  if (system_) system_->rigsChanged();
}

void WeightedSource::reflect(Reflector& r) {
  r.field("transform", transform);
  r.field("weight", weight);
}

// ---- rig builder -----------------------------------------------------------------------------

void RigBuilder::onCreate() {
  system_ = &world().systemOrAdd<AnimSystem>();
  system_->add(*this);
}

void RigBuilder::onDestroy() {
  if (system_) system_->remove(*this);
}

// The bones every constraint names now, in rig order.
void RigBuilder::collectBones() {
  scratch_.clear();
  for (auto& e : rigs_)
    for (auto& c : e.constraints)
      if (RigConstraint* k = c.get()) k->drivenBones(scratch_);
}

// Refills `scratch_` as a side effect. The comparison covers order, duplicates and nulls, so a
// reference that becomes null also forces a rebind. `boundBones_` pointers are only compared,
// never dereferenced, as their bones may be gone.
bool RigBuilder::bonesChanged() {
  collectBones();
  if (scratch_.size() != boundBones_.size()) return true;
  for (size_t i = 0; i < scratch_.size(); ++i)
    if (scratch_[i] != boundBones_[i]) return true;
  return false;
}

void RigBuilder::bind() {
  bound_ = true;
  generation_ = system_->rigGeneration();
  rigs_.clear();
  for (Rig* rig : gameObject().getComponentsInChildren<Rig>(true)) {
    RigEntry e;
    e.rig = rig;
    // A constraint belongs to its nearest rig, so nested rigs do not solve it twice.
    for (RigConstraint* c : rig->gameObject().getComponentsInChildren<RigConstraint>(true))
      if (c->gameObject().getComponentInParent<Rig>() == rig) e.constraints.push_back(c);
    rigs_.push_back(std::move(e));
  }
  // Bones kept from the previous binding keep their remembered poses.
  std::vector<DrivenBone> old = std::move(driven_);
  driven_.clear();
  collectBones();
  boundBones_.clear();
  // `boundBones_` keeps the list exactly as named, while `driven_` holds each live bone once:
  // names A, B, A, null give four bound entries and two driven ones.
  for (Transform* b : scratch_) {
    boundBones_.push_back(b);
    if (!b) continue;
    auto same = [&](const DrivenBone& d) { return d.bone.get() == b; };
    if (std::any_of(driven_.begin(), driven_.end(), same)) continue;
    auto it = std::find_if(old.begin(), old.end(), same);
    // A new bone starts with `solved` false, so evaluate() takes its current pose as input instead
    // of comparing it with an empty record.
    driven_.push_back(it != old.end() ? *it : DrivenBone{b, {}, {}, {}, {}, false});
  }
}

void RigBuilder::evaluate() {
  if (!bound_ || generation_ != system_->rigGeneration() || bonesChanged()) bind();
  for (DrivenBone& d : driven_) {
    Transform* t = d.bone.get();
    if (!t) continue;
    Quat r = t->localRotation();
    Vec3 p = t->localPosition();
    // Exact comparison works because the out pose was read back from the transform itself. If the
    // input was 10 degrees and the solve gave 40, reading 40 restores 10; reading 25 means someone
    // wrote the bone, and 25 becomes the new input.
    if (d.solved && r == d.outRot && p == d.outPos) {
      if (!(r == d.inRot)) t->setLocalRotation(d.inRot);
      if (!(p == d.inPos)) t->setLocalPosition(d.inPos);
    } else {
      d.inRot = r;
      d.inPos = p;
    }
  }
  for (RigEntry& e : rigs_) {
    Rig* rig = e.rig.get();
    if (!rig || rig->isDestroyed() || !rig->isActiveAndEnabled()) continue;
    for (auto& ref : e.constraints) {
      RigConstraint* c = ref.get();
      if (!c || c->isDestroyed() || !c->isActiveAndEnabled()) continue;
      float w = c->weight() * rig->weight();
      // At zero weight nothing is solved, and the bone keeps the input pose restored above.
      if (w > 0) c->solve(w);
    }
  }
  // Recorded only after all constraints have run, since several may write the same bone.
  for (DrivenBone& d : driven_) {
    Transform* t = d.bone.get();
    if (!t) continue;
    d.outRot = t->localRotation();
    d.outPos = t->localPosition();
    d.solved = true;
  }
}

// ---- two-bone ----------------------------------------------------------------------------------

void TwoBoneIKConstraint::reflect(Reflector& r) {
  r.field("weight", weight_);
  r.field("root", data.root);
  r.field("mid", data.mid);
  r.field("tip", data.tip);
  r.field("target", data.target);
  r.field("hint", data.hint);
  r.field("targetPositionWeight", data.targetPositionWeight);
  r.field("targetRotationWeight", data.targetRotationWeight);
  r.field("hintWeight", data.hintWeight);
}

void TwoBoneIKConstraint::drivenBones(std::vector<Transform*>& out) const {
  out.push_back(data.root.get());
  out.push_back(data.mid.get());
  out.push_back(data.tip.get());
}

void TwoBoneIKConstraint::solve(float weight) {
  Transform* root = data.root.get();
  Transform* mid = data.mid.get();
  Transform* tip = data.tip.get();
  Transform* target = data.target.get();
  if (!root || !mid || !tip || !target) return;
  WorldPose A = worldPose(*root), B = worldPose(*mid), C = worldPose(*tip);
  WorldPose T = worldPose(*target);
  Vec3 a = A.pos, b = B.pos, c = C.pos;
  // The weights in `data` are public fields, so they are clamped at each use. At weight 0 the goal
  // is the tip's own position.
  Vec3 t = lerpUnclamped(c, T.pos, clampWeight(data.targetPositionWeight));
  float lab = distance(a, b), lcb = distance(b, c);
  if (lab < 1e-5f || lcb < 1e-5f) return;

  // 1. Bend the mid bone until root and tip are as far apart as root and target (limited to
  // what the chain can span: out of reach it straightens).
  float eps = 1e-4f * (lab + lcb);
  // For bones of length 1 and 1 the distance is kept within 0.0002 ... 1.9998. Stopping short of
  // full stretch leaves a slight bend, which gives step 3 a side to turn.
  float lat = clamp(distance(a, t), std::fabs(lab - lcb) + eps, lab + lcb - eps);
  Vec3 ba = a - b, bc = c - b;
  float bendNow = angleBetween(ba, bc, lab, lcb);
  // Law of cosines: with both bones 1 long and a distance of 1, the cosine is 0.5 and the wanted
  // angle 60 degrees. A positive turn about cross(ba, bc) opens the joint, a negative one closes
  // it.
  float bendWanted =
      std::acos(clamp((lab * lab + lcb * lcb - lat * lat) / (2 * lab * lcb), -1.0f, 1.0f));
  Vec3 axis = cross(ba, bc);
  // The cross product's length is lab * lcb * sin(angle), so scaling by the lengths makes this a
  // test for a sine below 1e-4, whatever the size of the rig.
  if (axis.sqrLength() < 1e-8f * lab * lab * lcb * lcb) {
    // A straight chain has no bend plane of its own; the hint step below picks the side.
    axis = cross(ba, A.rot * Vec3::right());
    if (axis.sqrLength() < 1e-8f * lab * lab) axis = cross(ba, A.rot * Vec3::forward());
  }
  Quat bend = Quat::angleAxis((bendWanted - bendNow) * kRadToDeg, axis.normalized());
  Quat midRot = bend * B.rot;
  Vec3 c1 = b + bend * bc;

  // 2. Swing the root so the tip lies on the line to the target.
  Quat swing = Quat::fromToRotation(c1 - a, t - a);
  Quat rootRot = swing * A.rot;
  midRot = swing * midRot;

  // 3. Turn the chain about that line so the mid bone points toward the hint.
  Transform* hint = data.hint.get();
  float hw = clampWeight(data.hintWeight);
  if (hint && hw > 0) {
    Vec3 n = (t - a).normalized();
    Vec3 u = projectOnPlane(swing * (b - a), n);
    Vec3 v = projectOnPlane(worldPose(*hint).pos - a, n);
    // A mid bone or hint lying on the root-target line has no direction around it, so the turn is
    // skipped. Otherwise the turn leaves the tip in place, as its axis passes through root and
    // tip.
    if (u.sqrLength() > 1e-10f && v.sqrLength() > 1e-10f) {
      Quat turn = Quat::angleAxis(signedAngle(u, v, n) * hw, n);
      rootRot = turn * rootRot;
      midRot = turn * midRot;
    }
  }

  // 4. The tip follows the mid bone, then turns toward the target's rotation.
  Quat tipRot = midRot * B.rot.inverse() * C.rot;
  tipRot = slerp(tipRot, T.rot, clampWeight(data.targetRotationWeight));

  // Back to local rotations; the parents between the bones move with the bone above them.
  Quat rootLocal = worldRotation(root->parent()).inverse() * rootRot;
  Quat midParent = rootRot * A.rot.inverse() * worldRotation(mid->parent());
  Quat midLocal = midParent.inverse() * midRot;
  Quat tipParent = midRot * B.rot.inverse() * worldRotation(tip->parent());
  Quat tipLocal = tipParent.inverse() * tipRot;
  root->setLocalRotation(slerp(root->localRotation(), rootLocal, weight));
  mid->setLocalRotation(slerp(mid->localRotation(), midLocal, weight));
  tip->setLocalRotation(slerp(tip->localRotation(), tipLocal, weight));
}

// ---- multi-parent ------------------------------------------------------------------------------

void MultiParentConstraint::reflect(Reflector& r) {
  r.field("weight", weight_);
  r.field("constrainedObject", data.constrainedObject);
  r.field("sources", data.sources);
}

void MultiParentConstraint::drivenBones(std::vector<Transform*>& out) const {
  out.push_back(data.constrainedObject.get());
}

void MultiParentConstraint::solve(float weight) {
  Transform* obj = data.constrainedObject.get();
  if (!obj) return;
  float sum = 0;
  Vec3 pos;
  Quat rot;
  for (const WeightedSource& s : data.sources) {
    Transform* src = s.transform.get();
    float w = clampWeight(s.weight);
    if (!src || w <= 0) continue;
    WorldPose p = worldPose(*src);
    sum += w;
    pos += p.pos * w;
    // A running average: the first source is taken whole, later ones by their share so far.
    // Weights 1, 1, 2 blend by 1/2 and then 2/4, leaving shares of 1/4, 1/4 and 1/2.
    rot = sum == w ? p.rot : nlerp(rot, p.rot, w / sum);
  }
  if (sum <= 0) return;
  pos = pos / sum;
  // Without a parent the default pose has unit scale and no offset, so local and world values
  // agree.
  WorldPose parent = obj->parent() ? worldPose(*obj->parent()) : WorldPose{};
  WorldPose now = worldPose(*obj);
  obj->setLocalPosition(toLocalPoint(parent, lerp(now.pos, pos, weight)));
  obj->setLocalRotation(parent.rot.inverse() * slerp(now.rot, rot, weight));
}

// ---- multi-aim ---------------------------------------------------------------------------------

void MultiAimConstraint::reflect(Reflector& r) {
  r.field("weight", weight_);
  r.field("constrainedObject", data.constrainedObject);
  r.field("aimAxis", data.aimAxis);
  r.field("sources", data.sources);
}

void MultiAimConstraint::drivenBones(std::vector<Transform*>& out) const {
  out.push_back(data.constrainedObject.get());
}

void MultiAimConstraint::solve(float weight) {
  Transform* obj = data.constrainedObject.get();
  if (!obj) return;
  float sum = 0;
  Vec3 point;
  for (const WeightedSource& s : data.sources) {
    Transform* src = s.transform.get();
    float w = clampWeight(s.weight);
    if (!src || w <= 0) continue;
    sum += w;
    point += worldPose(*src).pos * w;
  }
  if (sum <= 0) return;
  point = point / sum;
  WorldPose now = worldPose(*obj);
  Vec3 dir = point - now.pos;
  Vec3 axis = now.rot * data.aimAxis;
  // A target at the object's own position, or a zero aim axis, gives no direction to turn to; the
  // object keeps its rotation.
  if (dir.sqrLength() < 1e-10f || axis.sqrLength() < 1e-10f) return;
  // The turn is measured in world space, so it multiplies from the left; the parent's rotation is
  // taken out only after blending.
  Quat aimed = Quat::fromToRotation(axis, dir) * now.rot;
  obj->setLocalRotation(worldRotation(obj->parent()).inverse() * slerp(now.rot, aimed, weight));
}

}  // namespace motorua
