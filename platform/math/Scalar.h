#pragma once
// Scalar helpers with the exact edge behaviour the game code relies on. Angles are in
// degrees unless a name says otherwise.

#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

namespace motorua {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kDegToRad = kPi / 180.0f;
/// 57.29578 as a float, the factor the tuning values were made with.
inline constexpr float kRadToDeg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// v limited to lo ... hi, testing the lower bound first: with lo > hi the result is lo
/// for v < lo and hi otherwise when v > hi. Tuning ranges are editor data and may come
/// reversed, which std::clamp does not allow. NaN passes through.
template <class T>
requires std::is_arithmetic_v<T>
constexpr T clamp(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

constexpr float clamp01(float v) {
  return clamp(v, 0.0f, 1.0f);
}

/// a + (b - a) * t with t limited to 0 ... 1.
constexpr float lerp(float a, float b, float t) {
  return a + (b - a) * clamp01(t);
}
constexpr float lerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}

/// Where v lies between a and b, limited to 0 ... 1; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) {
  return a != b ? clamp01((v - a) / (b - a)) : 0.0f;
}

/// current moved toward target by at most maxDelta (a negative maxDelta moves away).
constexpr float moveTowards(float current, float target, float maxDelta) {
  float diff = target - current;
  if ((diff < 0 ? -diff : diff) <= maxDelta) return target;
  return current + (diff < 0 ? -maxDelta : maxDelta);
}

/// t wrapped into 0 ... length, never returning length itself (rounding that would land on
/// it gives 0). A length of 0 or less gives 0.
inline float repeat(float t, float length) {
  if (!(length > 0)) return 0.0f;
  float r = t - std::floor(t / length) * length;
  if (r < 0) return 0.0f;
  return r >= length ? 0.0f : r;
}

/// t bounced back and forth between 0 and length.
inline float pingPong(float t, float length) {
  if (!(length > 0)) return 0.0f;
  float r = repeat(t, length * 2.0f);
  return length - std::fabs(r - length);
}

/// Shortest signed turn from `current` to `target`, in -180 ... 180 (a half turn reads 180).
inline float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  return d > 180.0f ? d - 360.0f : d;
}

namespace detail {
inline int saturateToInt(double whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= 2147483647.0) return std::numeric_limits<int>::max();
  if (whole <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(whole);
}
}  // namespace detail

/// floor(v) as an int, saturating at the int range; NaN gives 0. Floats widen exactly.
inline int floorToInt(double v) {
  return detail::saturateToInt(std::floor(v));
}

/// v rounded to the nearest int with halves going to the even neighbour (12.5 -> 12,
/// 13.5 -> 14, -2.5 -> -2), saturating like floorToInt. Uses the current rounding mode,
/// which the program never changes from round-to-nearest.
inline int roundToEvenInt(double v) {
  return detail::saturateToInt(std::nearbyint(v));
}

/// True when a and b differ by less than a millionth of the larger magnitude. Near zero
/// that tightens to 8 x the smallest float, so only (almost) equal values pass there; pass
/// a tolerance to the three-argument form when comparing values near zero.
inline bool approximately(float a, float b) {
  float scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) <
         std::fmax(1e-6f * scale, std::numeric_limits<float>::denorm_min() * 8.0f);
}

/// True when |a - b| <= tolerance.
inline bool approximately(float a, float b, float tolerance) {
  return std::fabs(b - a) <= tolerance;
}

}  // namespace motorua
