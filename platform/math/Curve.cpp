/*
 * Evaluates keyframed curves over a key list that the constructor and addKey keep sorted by time.
 * evaluate first settles the empty, NaN and single-key cases, then either answers directly outside
 * the keys or folds the time back into their span, and evaluateInside finds the segment by binary
 * search and interpolates it.
 */
#include "platform/math/Curve.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Scalar.h"

namespace motorua {
namespace {
// Argument order is the one upper_bound needs: the searched time first, the key second.
bool earlier(float time, const Keyframe& k) {
  return time < k.time;
}
}  // namespace

AnimationCurve::AnimationCurve(std::span<const Keyframe> keys, CurveWrap preWrap,
                               CurveWrap postWrap)
    : preWrap_(preWrap), postWrap_(postWrap) {
  keys_.reserve(keys.size());
  for (const Keyframe& k : keys) {
    // A NaN time would break the ordering that the sort and the binary searches rely on.
    if (std::isfinite(k.time)) keys_.push_back(k);
  }
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Points given in reverse order also work: the slope is the same and the constructor sorts the
// keys.
AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve{{t0, v0, 0, 0}};
  float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

int AnimationCurve::addKey(const Keyframe& key) {
  if (!std::isfinite(key.time)) return -1;
  auto index = std::upper_bound(keys_.begin(), keys_.end(), key.time, earlier) - keys_.begin();
  keys_.insert(keys_.begin() + index, key);
  return static_cast<int>(index);
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (std::isnan(time)) return time;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  if (keys_.size() == 1) return first.value;

  float span = last.time - first.time;
  bool before = time < first.time;
  bool after = time > last.time;
  if (before || after) {
    CurveWrap wrap = before ? preWrap_ : postWrap_;
    // When all keys share one time there is no span to repeat, so the end values are held instead.
    if (span <= 0 && (wrap == CurveWrap::Loop || wrap == CurveWrap::PingPong)) {
      wrap = CurveWrap::Clamp;
    }
    switch (wrap) {
      case CurveWrap::Clamp:
        return before ? first.value : last.value;
      case CurveWrap::Linear:
        return before ? first.value + (time - first.time) * first.inTangent
                      : last.value + (time - last.time) * last.outTangent;
      // With keys from 0 to 2, time 2.5 becomes 0.5 for Loop and 1.5 for PingPong.
      case CurveWrap::Loop:
        time = first.time + repeat(time - first.time, span);
        break;
      case CurveWrap::PingPong:
        time = first.time + pingPong(time - first.time, span);
        break;
    }
    // An infinite time has no place in a repeating span.
    if (std::isnan(time)) return time;
  }
  return evaluateInside(time);
}

float AnimationCurve::evaluateInside(float time) const {
  // Also guarantees that the search below finds a later key, so right can be dereferenced.
  if (time >= keys_.back().time) return keys_.back().value;
  // First key strictly later than `time`: it exists, and since time >= the first key's
  // time it is not the first key. Of keys sharing a time, the last one starts the segment.
  auto right = std::upper_bound(keys_.begin(), keys_.end(), time, earlier);
  if (right == keys_.begin()) return keys_.front().value;
  const Keyframe& k0 = *(right - 1);
  const Keyframe& k1 = *right;

  float m0 = k0.outTangent, m1 = k1.inTangent;
  if (std::isinf(m0) || std::isinf(m1)) return k0.value;
  float dt = k1.time - k0.time;  // > 0: k1 is strictly later than time >= k0.time
  float s = (time - k0.time) / dt;
  // The h terms weight the two values and the two slopes; slopes are per unit time, so they are
  // scaled by dt. For keys (0, 0) and (2, 4) with slopes 2, time 1 gives s = 0.5 and 0.125 * 4 +
  // 0.5 * 4 - 0.125 * 4 = 2, the midpoint of the line.
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * m0 * dt + h01 * k1.value + h11 * m1 * dt;
}

}  // namespace motorua
