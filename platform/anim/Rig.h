#pragma once
// Inverse-kinematics rigs, evaluated in the inverse-kinematics stage: after the animation and
// before the after-frame callbacks, so an after-frame callback sees the solved pose and may
// override it.
//
// A RigBuilder (on the animated object) evaluates every Rig in its hierarchy, in hierarchy
// order; a Rig evaluates the constraints on the objects below it (itself included), in
// hierarchy order. The builder binds at its first evaluation and again whenever a rig or
// constraint is created or destroyed in the World or a constraint names other bones; targets,
// hints and sources are read every frame, wherever they have been moved or reparented to.
//
// The solve does not accumulate over frames: a bone a constraint moved and nobody wrote since
// is put back to the pose it had before the constraint, then solved again. A bone written
// since (by the animator, a frame callback or an after-frame callback) is solved from that
// new pose.
//
// Weights are kept within 0 ... 1 when written (content values are clamped at creation); a
// constraint's effective weight is its own times its rig's.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace motorua {

class AnimSystem;
class Reflector;

/// Clamps to 0 ... 1; NaN reads as 0.
inline float clampWeight(float w) {
  return w > 0 ? (w < 1 ? w : 1.0f) : 0.0f;
}

class RigConstraint : public Component {
 public:
  float weight() const { return weight_; }
  void setWeight(float w) { weight_ = clampWeight(w); }

  void onCreate() override;
  void onDestroy() override;

  /// The bones this constraint writes (null for an unset or destroyed reference).
  virtual void drivenBones(std::vector<Transform*>& out) const = 0;
  /// Solves with an effective weight in (0, 1].
  virtual void solve(float weight) = 0;

 protected:
  float weight_ = 1;
  AnimSystem* system_ = nullptr;
};

class Rig : public Component {
 public:
  float weight() const { return weight_; }
  void setWeight(float w) { weight_ = clampWeight(w); }

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onDestroy() override;

 private:
  float weight_ = 1;
  AnimSystem* system_ = nullptr;
};

class RigBuilder : public Component {
 public:
  void onCreate() override;
  void onDestroy() override;
  /// One evaluation of every rig; called by the inverse-kinematics stage.
  void evaluate();

 private:
  struct RigEntry {
    Ref<Rig> rig;
    std::vector<Ref<RigConstraint>> constraints;
  };
  struct DrivenBone {
    Ref<Transform> bone;
    Quat inRot, outRot;
    Vec3 inPos, outPos;
    bool solved = false;
  };
  void collectBones();
  bool bonesChanged();
  void bind();

  std::vector<RigEntry> rigs_;
  std::vector<DrivenBone> driven_;
  std::vector<Transform*> scratch_;           // the bones named now: checked every evaluation
  std::vector<const Transform*> boundBones_;  // what the constraints named at the last binding
  std::uint64_t generation_ = 0;
  bool bound_ = false;
  AnimSystem* system_ = nullptr;
};

/// Bends root -> mid -> tip so the tip reaches the target. The hint chooses the bend plane:
/// the mid bone turns toward it. A target out of reach straightens the chain toward it.
class TwoBoneIKConstraint : public RigConstraint {
 public:
  struct Data {
    Ref<Transform> root, mid, tip, target, hint;
    float targetPositionWeight = 1;  // tip position: its animated place ... the target's
    float targetRotationWeight = 1;  // tip rotation: animated ... the target's world rotation
    float hintWeight = 1;
  } data;

  void reflect(Reflector& r) override;
  void drivenBones(std::vector<Transform*>& out) const override;
  void solve(float weight) override;
};

struct WeightedSource {
  Ref<Transform> transform;
  float weight = 1;
  void reflect(Reflector& r);
};

/// The constrained object takes the weighted average pose (position and rotation) of its
/// sources.
class MultiParentConstraint : public RigConstraint {
 public:
  struct Data {
    Ref<Transform> constrainedObject;
    std::vector<WeightedSource> sources;
  } data;

  void reflect(Reflector& r) override;
  void drivenBones(std::vector<Transform*>& out) const override;
  void solve(float weight) override;
};

/// Turns the constrained object so its local aim axis points at the weighted average position
/// of its sources (their rotations do not matter), by the shortest turn.
class MultiAimConstraint : public RigConstraint {
 public:
  struct Data {
    Ref<Transform> constrainedObject;
    Vec3 aimAxis = Vec3::forward();
    std::vector<WeightedSource> sources;
  } data;

  void reflect(Reflector& r) override;
  void drivenBones(std::vector<Transform*>& out) const override;
  void solve(float weight) override;
};

}  // namespace motorua
