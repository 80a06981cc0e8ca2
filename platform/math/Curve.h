#pragma once
// Keyframed curves from the content files (drive force by gear ratio, steering by speed,
// lean by input, engine pitch by gear). Evaluation allocates nothing and runs in the
// physics step.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace motorua {

struct Keyframe {
  float time = 0;        // position on the curve's input axis
  float value = 0;       // curve value at `time`
  float inTangent = 0;   // slope (value per unit time) arriving at the key
  float outTangent = 0;  // slope leaving the key; an infinite tangent holds the value (steps)
  constexpr bool operator==(const Keyframe&) const = default;
};

/// What a curve does before its first key or after its last one.
enum class CurveWrap {
  Clamp,     // hold the end key's value
  Loop,      // repeat the keyed span
  PingPong,  // repeat it forwards, then backwards
  Linear,    // carry on in a straight line along the end key's outward tangent
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  /// Keys are put in time order (equal times keep their given order); keys whose time is
  /// not finite are left out.
  explicit AnimationCurve(std::span<const Keyframe> keys, CurveWrap preWrap = CurveWrap::Clamp,
                          CurveWrap postWrap = CurveWrap::Clamp);
  AnimationCurve(std::initializer_list<Keyframe> keys, CurveWrap preWrap = CurveWrap::Clamp,
                 CurveWrap postWrap = CurveWrap::Clamp)
      : AnimationCurve(std::span<const Keyframe>(keys.begin(), keys.size()), preWrap, postWrap) {}

  /// A straight line through (t0, v0) and (t1, v1); a constant v0 if t0 == t1.
  static AnimationCurve linear(float t0, float v0, float t1, float v1);

  /// Inserts a key after any keys at the same or earlier time; returns its index, or -1 if
  /// its time is not finite (the key is then not added).
  int addKey(const Keyframe& key);

  /// The value at `time`. Between keys k0 and k1 it is the cubic Hermite spline through
  /// their values with slopes k0.outTangent and k1.inTangent; if either is infinite the
  /// value holds at k0's. Outside the keys the wrap modes apply; Linear uses the first key's
  /// inTangent before and the last key's outTangent after. An empty curve gives 0, a
  /// single key its value everywhere; NaN in gives NaN out.
  float evaluate(float time) const;

  std::span<const Keyframe> keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

  CurveWrap preWrap() const { return preWrap_; }
  CurveWrap postWrap() const { return postWrap_; }
  void setPreWrap(CurveWrap w) { preWrap_ = w; }
  void setPostWrap(CurveWrap w) { postWrap_ = w; }

 private:
  float evaluateInside(float time) const;

  std::vector<Keyframe> keys_;
  CurveWrap preWrap_ = CurveWrap::Clamp;
  CurveWrap postWrap_ = CurveWrap::Clamp;
};

}  // namespace motorua
