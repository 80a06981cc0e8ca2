#pragma once
// The World's animation facility: evaluates animators in the animation stage and rig builders
// in the inverse-kinematics stage, each in creation order, and keeps the loaded controllers
// and clips so riders of one kind share them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/anim/Clip.h"
#include "platform/core/World.h"

namespace motorua {

class Animator;
class RigBuilder;
class TypeRegistry;

class AnimSystem : public WorldSystem {
 public:
  explicit AnimSystem(World& world) : world_(world) {}

  void onStage(Stage s) override;

  void add(Animator& a) { animators_.push_back(&a); }
  void remove(Animator& a);
  void add(RigBuilder& b) { builders_.push_back(&b); }
  void remove(RigBuilder& b);
  /// A rig or constraint appeared or went away: rig builders bind again.
  void rigsChanged() { ++rigGeneration_; }
  std::uint64_t rigGeneration() const { return rigGeneration_; }

  /// content/anim/<id>.json as a controller, loaded once.
  Result<std::shared_ptr<const AnimatorController>> loadController(std::string_view id);
  /// content/anim/<id>.json as a clip, loaded once.
  Result<std::shared_ptr<const AnimationClip>> loadClip(std::string_view id);

 private:
  World& world_;
  std::vector<Animator*> animators_;
  std::vector<RigBuilder*> builders_;
  std::uint64_t rigGeneration_ = 1;
  std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
  std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

/// Registers Animator, Rig, RigBuilder, TwoBoneIKConstraint, MultiParentConstraint and
/// MultiAimConstraint for content.
void registerAnimTypes(TypeRegistry& types);

}  // namespace motorua
