#pragma once
// Small value vectors in game space: x right, y up, z forward.

#include <cmath>

#include "platform/math/Scalar.h"

namespace motorua {

struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  constexpr bool operator==(const Vec2&) const = default;

  float length() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrLength() const { return x * x + y * y; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec3&) const = default;

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  /// Unit vector, or zero for vectors too short to normalise.
  Vec3 normalized() const {
    float l = length();
    return l > 1e-5f ? *this / l : Vec3{};
  }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
/// Component-wise product.
constexpr Vec3 scale(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float distance(Vec3 a, Vec3 b) {
  return (a - b).length();
}

/// a + (b - a) * t with t limited to 0 ... 1.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * clamp01(t);
}
constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

/// Unsigned angle between two directions in degrees, 0 ... 180. When
/// sqrt(|u|^2 |v|^2) < 1e-15 (either vector is zero or tiny) the angle is 0.
inline float angle(Vec3 u, Vec3 v) {
  float den = std::sqrt(u.sqrLength() * v.sqrLength());
  if (den < 1e-15f) return 0.0f;
  return std::acos(clamp(dot(u, v) / den, -1.0f, 1.0f)) * kRadToDeg;
}

/// angle(from, to), negative when the turn from `from` to `to` is clockwise seen from the
/// tip of `axis` (that is, when cross(from, to) points away from the axis).
inline float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float a = angle(from, to);
  return dot(axis, cross(from, to)) < 0 ? -a : a;
}

/// The part of v along onNormal (any length); zero for a zero normal.
inline Vec3 project(Vec3 v, Vec3 onNormal) {
  float sqr = onNormal.sqrLength();
  if (sqr < std::numeric_limits<float>::min()) return Vec3::zero();
  return onNormal * (dot(v, onNormal) / sqr);
}

/// v with its part along planeNormal removed.
inline Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) {
  return v - project(v, planeNormal);
}

/// current moved in a straight line toward target by at most maxDistanceDelta.
inline Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
  Vec3 d = target - current;
  float sqr = d.sqrLength();
  if (sqr == 0 || (maxDistanceDelta >= 0 && sqr <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + d * (maxDistanceDelta / std::sqrt(sqr));
}

/// v shortened to at most maxLength (a negative maxLength counts as 0).
inline Vec3 clampMagnitude(Vec3 v, float maxLength) {
  if (!(maxLength > 0)) return Vec3::zero();
  float sqr = v.sqrLength();
  if (sqr <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqr));
}

}  // namespace motorua
