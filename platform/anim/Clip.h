#pragma once
// Animation clips and animator controllers: the content the Animator plays.
//
// Content format (JSON, under content/anim/). A clip:
//
//   { "length": 1.0,              // seconds; optional, defaults to the last key's time
//     "loop": true,               // optional, default false (the clip then holds its end)
//     "bones": {
//       "rig:Spine": {
//         "rotation":   [[0, 0, 0, 0], [0.5, 10, 0, 0]],   // [time, x, y, z] Euler degrees
//         "quaternion": [[0, 0, 0, 0, 1]],                // [time, x, y, z, w], instead
//         "position":   [[0, 0, 1.1, 0]] } } }            // [time, x, y, z] local position
//
// Keys are local to the bone's parent. Between keys rotations are slerped along the shorter
// arc and positions interpolated linearly, so neighbouring rotation keys must be less than
// 180 degrees apart. Before the first key and after the last the end key holds; a looping
// clip that should join smoothly keys its last frame at `length` equal to its first.
//
// An animator controller:
//
//   { "parameters": [{"name": "lean", "type": "float", "default": 0},
//                    {"name": "GoWheelie", "type": "trigger"}],   // float, int, bool, trigger
//     "clips": {"idle": { ...a clip... }, "lean": "rider/lean"},  // inline, or anim/<id>.json
//     "states": [{"name": "Ride", "clip": "idle"},
//                {"name": "Lean", "blend": {"parameter": "lean",
//                                           "clips": [{"clip": "leanL", "threshold": -1},
//                                                     {"clip": "leanR", "threshold": 1}]}}],
//     "default": "Ride",           // optional: the first state
//     "transitions": [{"from": "Ride", "to": "Lean", "duration": 0.2,   // "*": any state
//                      "conditions": [{"parameter": "lean", "op": "greater", "value": 0.1}]}] }
//
// Condition ops: "true" (the default; a bool that holds or a trigger that is set), "false",
// "greater", "less" (float or int), "equals", "notEquals" (int). A transition is taken when
// all its conditions hold; the triggers it tests are then consumed. Transitions are listed in
// priority order; "*" transitions never lead back into the state already playing.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace motorua {

struct RotationKey {
  float time = 0;
  Quat value;
};
struct PositionKey {
  float time = 0;
  Vec3 value;
};

struct BoneTrack {
  std::string bone;
  std::vector<RotationKey> rotation;  // empty: the clip leaves the rotation at rest
  std::vector<PositionKey> position;  // empty: the clip leaves the position at rest
};

struct AnimationClip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<BoneTrack> tracks;

  /// The clip time `t` seconds after it started: wrapped when looping, else held at the end.
  float localTime(float t) const;
};

/// The rotation keyed at time `t` (keys sorted by time, not empty).
Quat sampleRotation(const std::vector<RotationKey>& keys, float t);
Vec3 samplePosition(const std::vector<PositionKey>& keys, float t);

enum class ParameterType { Float, Int, Bool, Trigger };

struct ParameterDef {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultValue = 0;  // ints and bools (0 / 1) are kept as floats here
};

enum class ConditionOp { True, False, Greater, Less, Equals, NotEquals };

struct Condition {
  int parameter = -1;  // index into AnimatorController::parameters
  ConditionOp op = ConditionOp::True;
  float value = 0;
};

struct BlendEntry {
  int clip = -1;  // index into AnimatorController::clips
  float threshold = 0;
};

struct AnimatorState {
  std::string name;
  int clip = -1;                  // a single clip, or
  int blendParameter = -1;        // a 1D blend of `blend` by this float parameter
  std::vector<BlendEntry> blend;  // sorted by threshold
};

struct Transition {
  int from = -1;  // -1: any state
  int to = -1;
  float duration = 0;
  std::vector<Condition> conditions;
};

struct AnimatorController {
  std::vector<ParameterDef> parameters;
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  std::vector<AnimatorState> states;
  std::vector<Transition> transitions;
  int defaultState = 0;

  // Derived at load: every bone any clip keys, and per clip the track of each bone (or -1).
  std::vector<std::string> bones;
  std::vector<bool> boneHasRotation, boneHasPosition;
  std::vector<std::vector<int>> trackOfBone;  // [clip][bone]

  int parameterIndex(std::string_view name) const;
  int stateIndex(std::string_view name) const;
};

using ClipResolver = std::function<Result<std::shared_ptr<const AnimationClip>>(std::string_view)>;

/// Parses a clip; `file` names it in errors.
Result<std::shared_ptr<const AnimationClip>> parseClip(std::string_view json,
                                                       std::string_view file);
/// Parses a controller; clips given by id are asked of `resolve` (may be empty when all clips
/// are inline).
Result<std::shared_ptr<const AnimatorController>> parseController(std::string_view json,
                                                                  std::string_view file,
                                                                  const ClipResolver& resolve);

}  // namespace motorua
