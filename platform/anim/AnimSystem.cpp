/*
 * Runs animators and rig builders at their stages of the frame and reads clips and controllers
 * from content. Components add themselves here and must be removed before they die, since the
 * lists hold plain pointers. Loading a controller loads the clip files it names through the same
 * cache, so two controllers naming one clip share its keys.
 */
#include "platform/anim/AnimSystem.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/anim/Animator.h"
#include "platform/anim/Rig.h"
#include "platform/core/Content.h"

namespace motorua {

void AnimSystem::onStage(Stage s) {
  if (s == Stage::Animation) {
    float dt = float(world_.deltaTime());
    // Going by index and reading the size again each pass keeps the loop valid when an evaluation
    // adds an animator and the vector moves its storage.
    for (size_t i = 0; i < animators_.size(); ++i) {
      Animator* a = animators_[i];
      if (a->isDestroyed() || !a->isActiveAndEnabled()) continue;
      world_.guarded("animation", a, [&] { a->evaluate(dt); });
    }
  } else if (s == Stage::InverseKinematics) {
    for (size_t i = 0; i < builders_.size(); ++i) {
      RigBuilder* b = builders_[i];
      if (b->isDestroyed() || !b->isActiveAndEnabled()) continue;
      world_.guarded("inverse kinematics", b, [&] { b->evaluate(); });
    }
  }
}

void AnimSystem::remove(Animator& a) {
  std::erase(animators_, &a);
}

void AnimSystem::remove(RigBuilder& b) {
  std::erase(builders_, &b);
}

namespace {

// Fills `file` before anything can fail. The id is checked before it becomes part of a path that
// is opened.
Result<std::string> readContent(World& world, std::string_view id, std::string& file) {
  file = "anim/" + std::string(id) + ".json";
  if (const char* why = contentNameProblem(id))
    return Error{"anim \"" + std::string(id) + "\": " + why};
  std::ifstream in(world.options().contentRoot + "/" + file, std::ios::binary);
  if (!in) return Error{file + ": cannot be read"};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

Result<std::shared_ptr<const AnimationClip>> AnimSystem::loadClip(std::string_view id) {
  if (auto it = clips_.find(std::string(id)); it != clips_.end()) return it->second;
  std::string file;
  auto text = readContent(world_, id, file);
  if (!text) return Error{text.error()};
  auto clip = parseClip(text.value(), file);
  if (!clip) return clip;
  // The parser returns a const clip, so a copy is made to carry the content id as its name.
  auto named = std::make_shared<AnimationClip>(*clip.value());
  named->name = std::string(id);
  clips_[std::string(id)] = named;
  return std::shared_ptr<const AnimationClip>(named);
}

Result<std::shared_ptr<const AnimatorController>> AnimSystem::loadController(std::string_view id) {
  if (auto it = controllers_.find(std::string(id)); it != controllers_.end()) return it->second;
  std::string file;
  auto text = readContent(world_, id, file);
  if (!text) return Error{text.error()};
  auto ctl =
      parseController(text.value(), file, [this](std::string_view clip) { return loadClip(clip); });
  // Only a success is kept; after an error the next call reads the file again.
  if (ctl) controllers_[std::string(id)] = ctl.value();
  return ctl;
}

void registerAnimTypes(TypeRegistry& types) {
  types.add<Animator>("Animator");
  types.add<Rig>("Rig");
  types.add<RigBuilder>("RigBuilder");
  types.add<TwoBoneIKConstraint>("TwoBoneIKConstraint");
  types.add<MultiParentConstraint>("MultiParentConstraint");
  types.add<MultiAimConstraint>("MultiAimConstraint");
}

}  // namespace motorua
