#pragma once
// The skeleton (named bones under an object, with their rest pose) and the Animator that poses
// it from a controller (Clip.h describes the content). Animators are evaluated in the
// animation stage, after the frame callbacks and routines and before inverse kinematics, so
// parameters written in a frame callback take effect in the same frame.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Clip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Result.h"

namespace motorua {

class AnimSystem;

/// Bones are plain scene objects found by name under a root.
class Skeleton {
 public:
  struct Bone {
    std::string name;
    Ref<Transform> transform;  // unset when no object of that name was found
    Quat restRotation;
    Vec3 restPosition;
  };

  /// Finds each name under `root` (depth first, the root included, the first match wins) and
  /// takes its current local pose as the rest pose. Returns the names that were not found.
  std::vector<std::string> bind(Transform& root, std::span<const std::string> names);
  const std::vector<Bone>& bones() const { return bones_; }
  /// Index of the bone with that name, or -1.
  int indexOf(std::string_view name) const;

 private:
  std::vector<Bone> bones_;
};

class Animator : public Component {
 public:
  /// Content id of the controller: content/anim/<id>.json. Loaded at creation.
  std::string controller;

  void reflect(Reflector& r) override { r.field("controller", controller); }
  void onCreate() override;
  void onDestroy() override;

  /// Starts the controller from its default state with default parameters; the bones are
  /// looked up at the next evaluation.
  void setController(std::shared_ptr<const AnimatorController> c);
  const AnimatorController* controllerData() const { return ctl_.get(); }

  // Parameters by name. A missing name or a parameter of another type is an error.
  Result<void> setFloat(std::string_view name, float v);
  Result<void> setInt(std::string_view name, int v);
  Result<void> setBool(std::string_view name, bool v);
  /// Sets a trigger; it stays set until a transition that tests it is taken.
  Result<void> setTrigger(std::string_view name);
  Result<void> resetTrigger(std::string_view name);
  Result<float> getFloat(std::string_view name) const;
  Result<int> getInt(std::string_view name) const;
  Result<bool> getBool(std::string_view name) const;  // bools and triggers

  /// Name of the state playing (the destination while a transition blends); "" without a
  /// controller.
  const std::string& currentState() const;
  bool inTransition() const { return prev_.state >= 0; }
  /// Time in the current state as a fraction of its length (beyond 1 once it has run through).
  float normalizedTime() const { return cur_.time; }
  const Skeleton& skeleton() const { return skeleton_; }

  /// One evaluation: transitions, time, then the pose written to the bones. Called by the
  /// animation stage for active and enabled animators.
  void evaluate(float dt);

 private:
  struct Value {
    float f = 0;
    int i = 0;
  };
  struct Playing {
    int state = -1;
    float time = 0;  // normalised
  };
  struct Contribution {
    int clip;
    float time;  // clip seconds
    float weight;
  };
  using Contributions = std::array<Contribution, 4>;

  Result<Value*> param(std::string_view name, ParameterType type, const char* what);
  Result<const Value*> param(std::string_view name, ParameterType type, const char* what) const;
  void bind();
  bool holds(const Condition& c) const;
  void takeTransitions();
  int stateEntries(const Playing& p, float weight, Contributions& out, int n) const;
  void advance(Playing& p, float dt) const;
  void writePose(const Contributions& cs, int n);

  std::shared_ptr<const AnimatorController> ctl_;
  std::vector<Value> values_;
  Skeleton skeleton_;
  bool bound_ = false;
  Playing cur_, prev_;
  float fadeElapsed_ = 0, fadeDuration_ = 0;
  AnimSystem* system_ = nullptr;
};

}  // namespace motorua
