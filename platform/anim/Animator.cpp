/*
 * Plays a controller's states on a skeleton. Each evaluation takes at most one transition,
 * advances the playing states, turns them into a short list of weighted clips and writes the
 * blended result to the bones. Parameters live in `values_`, in the same order as the controller's
 * parameter list, and both conditions and blend states read them by that index. While a fade runs,
 * `prev_` holds the state being left and `cur_` the one being entered; outside a fade `prev_` has
 * state -1.
 */
#include "platform/anim/Animator.h"

#include <cmath>

#include "platform/anim/AnimSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

namespace {

// Depth first, so a match deep under the first child wins over a direct second child of the same
// name.
Transform* findByName(Transform& root, std::string_view name) {
  if (root.gameObject().name() == name) return &root;
  for (Transform* c : root.children())
    if (Transform* t = findByName(*c, name)) return t;
  return nullptr;
}

const char* typeName(ParameterType t) {
  switch (t) {
    case ParameterType::Float:
      return "a float";
    case ParameterType::Int:
      return "an int";
    case ParameterType::Bool:
      return "a bool";
    case ParameterType::Trigger:
      return "a trigger";
  }
  return "?";
}

}  // namespace

std::vector<std::string> Skeleton::bind(Transform& root, std::span<const std::string> names) {
  std::vector<std::string> missing;
  bones_.clear();
  bones_.reserve(names.size());
  for (const std::string& n : names) {
    Bone b;
    b.name = n;
    if (Transform* t = findByName(root, n)) {
      b.transform = t;
      b.restRotation = t->localRotation();
      b.restPosition = t->localPosition();
    } else {
      // The bone is still added below, without a transform, so that bone indexes stay equal to
      // those of `names`. The controller's per-bone tables are read with the same index.
      missing.push_back(n);
    }
    bones_.push_back(std::move(b));
  }
  return missing;
}

int Skeleton::indexOf(std::string_view name) const {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return int(i);
  return -1;
}

void Animator::onCreate() {
  system_ = &world().systemOrAdd<AnimSystem>();
  system_->add(*this);
  // A controller given through setController before creation is kept and not replaced by the
  // content id.
  if (controller.empty() || ctl_) return;
  auto loaded = system_->loadController(controller);
  if (!loaded) {
    log().error("Animator on '" + gameObject().path() + "': " + loaded.error());
    return;
  }
  setController(loaded.value());
}

void Animator::onDestroy() {
  if (system_) system_->remove(*this);
}

// Starting over drops any fade and all parameter values. A null controller is allowed: it leaves
// `cur_` at state -1, and evaluate then does nothing.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
  ctl_ = std::move(c);
  bound_ = false;
  values_.clear();
  prev_ = {};
  cur_ = {};
  fadeElapsed_ = fadeDuration_ = 0;
  if (!ctl_) return;
  for (const ParameterDef& p : ctl_->parameters) {
    Value v;
    // Floats use `f`; ints, bools and triggers share `i`, where nonzero means true or set.
    if (p.type == ParameterType::Float)
      v.f = p.defaultValue;
    else
      v.i = int(p.defaultValue);
    values_.push_back(v);
  }
  cur_.state = ctl_->defaultState;
}

Result<Animator::Value*> Animator::param(std::string_view name, ParameterType type,
                                         const char* what) {
  // Calls the const overload so the checks exist once; casting const away is fine because this
  // object is not const here.
  auto r = std::as_const(*this).param(name, type, what);
  if (!r) return Error{r.error()};
  return const_cast<Value*>(r.value());
}

// The returned pointer goes into `values_` and holds only until the next setController.
Result<const Animator::Value*> Animator::param(std::string_view name, ParameterType type,
                                               const char* what) const {
  int i = ctl_ ? ctl_->parameterIndex(name) : -1;
  if (i < 0)
    return Error{std::string("Animator.") + what + ": no parameter \"" + std::string(name) + "\""};
  ParameterType actual = ctl_->parameters[size_t(i)].type;
  // Asking for a bool also accepts a trigger, which is what lets getBool read one.
  bool fits = actual == type || (type == ParameterType::Bool && actual == ParameterType::Trigger);
  if (!fits)
    return Error{std::string("Animator.") + what + ": \"" + std::string(name) + "\" is " +
                 typeName(actual) + " parameter"};
  return &values_[size_t(i)];
}

Result<void> Animator::setFloat(std::string_view name, float v) {
  auto p = param(name, ParameterType::Float, "setFloat");
  if (!p) return Error{p.error()};
  p.value()->f = v;
  return {};
}

Result<void> Animator::setInt(std::string_view name, int v) {
  auto p = param(name, ParameterType::Int, "setInt");
  if (!p) return Error{p.error()};
  p.value()->i = v;
  return {};
}

Result<void> Animator::setBool(std::string_view name, bool v) {
  auto p = param(name, ParameterType::Bool, "setBool");
  if (!p) return Error{p.error()};
  // The lookup above lets triggers through for reading, so writing one as a bool is refused here.
  if (ctl_->parameters[size_t(ctl_->parameterIndex(name))].type != ParameterType::Bool)
    return Error{"Animator.setBool: \"" + std::string(name) + "\" is a trigger parameter"};
  p.value()->i = v ? 1 : 0;
  return {};
}

Result<void> Animator::setTrigger(std::string_view name) {
  auto p = param(name, ParameterType::Trigger, "setTrigger");
  if (!p) return Error{p.error()};
  p.value()->i = 1;
  return {};
}

Result<void> Animator::resetTrigger(std::string_view name) {
  auto p = param(name, ParameterType::Trigger, "resetTrigger");
  if (!p) return Error{p.error()};
  p.value()->i = 0;
  return {};
}

Result<float> Animator::getFloat(std::string_view name) const {
  auto p = param(name, ParameterType::Float, "getFloat");
  if (!p) return Error{p.error()};
  return p.value()->f;
}

Result<int> Animator::getInt(std::string_view name) const {
  auto p = param(name, ParameterType::Int, "getInt");
  if (!p) return Error{p.error()};
  return p.value()->i;
}

Result<bool> Animator::getBool(std::string_view name) const {
  auto p = param(name, ParameterType::Bool, "getBool");
  if (!p) return Error{p.error()};
  return p.value()->i != 0;
}

const std::string& Animator::currentState() const {
  static const std::string kNone;
  return ctl_ && cur_.state >= 0 ? ctl_->states[size_t(cur_.state)].name : kNone;
}

// The flag is set first, so bones that were not found are warned about once per controller and not
// on every frame.
void Animator::bind() {
  bound_ = true;
  auto missing = skeleton_.bind(transform(), ctl_->bones);
  for (const std::string& n : missing)
    log().warning("Animator on '" + gameObject().path() + "': no bone \"" + n + "\" under it");
}

bool Animator::holds(const Condition& c) const {
  const Value& v = values_[size_t(c.parameter)];
  ParameterType type = ctl_->parameters[size_t(c.parameter)].type;
  // Greater and Less work on ints too, so the value is brought to float whichever field holds it.
  float x = type == ParameterType::Float ? v.f : float(v.i);
  switch (c.op) {
    case ConditionOp::True:
      return v.i != 0;
    case ConditionOp::False:
      return v.i == 0;
    case ConditionOp::Greater:
      return x > c.value;
    case ConditionOp::Less:
      return x < c.value;
    case ConditionOp::Equals:
      // The condition's number is cut to an int: a value of 2.7 is compared as 2.
      return v.i == int(c.value);
    case ConditionOp::NotEquals:
      return v.i != int(c.value);
  }
  return false;
}

// List order is priority, as the first transition whose conditions all hold is taken and the rest
// are not looked at.
void Animator::takeTransitions() {
  for (const Transition& t : ctl_->transitions) {
    // A negative `from` stands for any state, but not the target itself, or such a transition
    // would restart its own state for as long as its conditions held.
    bool from = t.from == cur_.state || (t.from < 0 && t.to != cur_.state);
    if (!from) continue;
    bool all = true;
    for (const Condition& c : t.conditions) all = all && holds(c);
    if (!all) continue;
    // Only the transition taken uses up its triggers. One that failed on another condition leaves
    // them set for a later frame.
    for (const Condition& c : t.conditions)
      if (ctl_->parameters[size_t(c.parameter)].type == ParameterType::Trigger)
        values_[size_t(c.parameter)].i = 0;
    // With duration 0 there is no fade: `prev_` stays empty and the new state has full weight at
    // once.
    if (t.duration > 0) {
      prev_ = cur_;
      fadeElapsed_ = 0;
      fadeDuration_ = t.duration;
    }
    cur_ = {t.to, 0};
    return;
  }
}

// Appends the clips of a state with their blend weights scaled by `weight`.
int Animator::stateEntries(const Playing& p, float weight, Contributions& out, int n) const {
  const AnimatorState& s = ctl_->states[size_t(p.state)];
  auto add = [&](int clip, float w) {
    if (w <= 0) return;
    const AnimationClip& c = *ctl_->clips[size_t(clip)];
    // State time is a fraction, so each clip of a blend is scaled to its own length and clips of
    // different lengths stay in step.
    out[size_t(n++)] = {clip, c.localTime(p.time * c.length), w * weight};
  };
  if (s.clip >= 0) {
    add(s.clip, 1);
    return n;
  }
  float x = values_[size_t(s.blendParameter)].f;
  const auto& b = s.blend;
  // Written as a negation so that a NaN parameter also ends up on the first clip.
  if (!(x > b.front().threshold)) {
    add(b.front().clip, 1);
  } else if (x >= b.back().threshold) {
    add(b.back().clip, 1);
  } else {
    // Always stops in range, because x is below the last threshold here. With thresholds 0, 2 and
    // 6 and x = 3, i becomes 2 and t is 0.25, giving weights 0.75 and 0.25.
    size_t i = 1;
    while (b[i].threshold <= x) ++i;
    float t = inverseLerp(b[i - 1].threshold, b[i].threshold, x);
    add(b[i - 1].clip, 1 - t);
    add(b[i].clip, t);
  }
  return n;
}

void Animator::advance(Playing& p, float dt) const {
  Contributions cs;
  int n = stateEntries(p, 1, cs, 0);
  float length = 0;
  bool allLoop = true;
  for (int i = 0; i < n; ++i) {
    const AnimationClip& c = *ctl_->clips[size_t(cs[size_t(i)].clip)];
    // The weights add up to 1, so this is the blended length: 1 s at 0.75 and 2 s at 0.25 give
    // 1.25 s, and a step of 0.05 s moves the state on by 0.04.
    length += c.length * cs[size_t(i)].weight;
    allLoop = allLoop && c.loop;
  }
  if (length > 0) p.time += dt / length;
  // If one clip does not loop, time runs on past 1; localTime then holds that clip at its end and
  // still wraps the looping ones.
  if (allLoop && p.time >= 1) p.time -= std::floor(p.time);
}

void Animator::writePose(const Contributions& cs, int n) {
  const auto& bones = skeleton_.bones();
  for (size_t b = 0; b < bones.size(); ++b) {
    Transform* t = bones[b].transform.get();
    if (!t) continue;
    Quat rot;
    Vec3 pos;
    float acc = 0;
    for (int k = 0; k < n; ++k) {
      const Contribution& c = cs[size_t(k)];
      int track = ctl_->trackOfBone[size_t(c.clip)][b];
      const BoneTrack* tr =
          track >= 0 ? &ctl_->clips[size_t(c.clip)]->tracks[size_t(track)] : nullptr;
      // A clip without keys for this bone adds the rest pose, so blending towards it leads back to
      // rest.
      Quat r = tr && !tr->rotation.empty() ? sampleRotation(tr->rotation, c.time)
                                           : bones[b].restRotation;
      Vec3 p = tr && !tr->position.empty() ? samplePosition(tr->position, c.time)
                                           : bones[b].restPosition;
      acc += c.weight;
      // Folds the rotations in one at a time. Weights 0.5, 0.25 and 0.25 give blend factors 1/3
      // and then 1/4, which leaves each with about its own share.
      rot = k == 0 ? r : nlerp(rot, r, c.weight / acc);
      pos += p * c.weight;
    }
    if (acc <= 0) continue;
    // A channel that no clip of the controller keys is never written, so values set by other code
    // stay.
    if (ctl_->boneHasRotation[b]) t->setLocalRotation(rot);
    if (ctl_->boneHasPosition[b]) t->setLocalPosition(pos / acc);
  }
}

void Animator::evaluate(float dt) {
  if (!ctl_ || cur_.state < 0) return;
  if (!bound_) bind();
  // Transitions wait until a fade is over, so no more than two states ever play together.
  if (prev_.state < 0) takeTransitions();
  advance(cur_, dt);
  float w = 1;
  if (prev_.state >= 0) {
    advance(prev_, dt);
    fadeElapsed_ += dt;
    // A fade of 0.2 s at 0.05 s a frame gives the new state about 0.25, 0.5 and 0.75, then full
    // weight on the fourth frame.
    if (fadeElapsed_ >= fadeDuration_)
      prev_ = {};
    else
      w = fadeElapsed_ / fadeDuration_;
  }
  Contributions cs;
  int n = 0;
  if (prev_.state >= 0) n = stateEntries(prev_, 1 - w, cs, n);
  n = stateEntries(cur_, w, cs, n);
  writePose(cs, n);
}

}  // namespace motorua
