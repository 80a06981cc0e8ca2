#pragma once
// Unit quaternions with the standard formulas: a positive rotation about +x turns
// +z toward -y. Euler angles are in degrees and compose as R_y(y) * R_x(x) * R_z(z).

#include "platform/math/Vec.h"

namespace motorua {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat identity() { return {}; }
  /// Rotation of `degrees` about `axis`; a zero axis gives the identity.
  static Quat angleAxis(float degrees, Vec3 axis);
  /// Euler(x, y, z) in degrees, applied z first, then x, then y.
  static Quat euler(float xDeg, float yDeg, float zDeg);
  static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
  /// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
  /// Shortest rotation taking direction `from` onto direction `to`.
  static Quat fromToRotation(Vec3 from, Vec3 to);

  /// Euler angles in degrees, each in 0 ... 360.
  Vec3 eulerAngles() const;
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;
  bool isFinite() const;

  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  constexpr bool operator==(const Quat&) const = default;
};

constexpr float dot(const Quat& a, const Quat& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

/// Angle in degrees between two rotations, 0 ... 180: with d = min(|dot(a, b)|, 1) it is
/// 0 when d > 0.999999, else 2 acos(d).
float angle(const Quat& a, const Quat& b);

/// Spherical interpolation along the shorter arc, t limited to 0 ... 1.
Quat slerp(const Quat& a, const Quat& b, float t);
/// Spherical interpolation along the shorter arc; t outside 0 ... 1 carries on along it.
Quat slerpUnclamped(const Quat& a, const Quat& b, float t);

/// Normalised linear interpolation: t limited to 0 ... 1, b negated when dot(a, b) < 0 so
/// the shorter arc is taken, then the component-wise blend normalised.
Quat nlerp(const Quat& a, const Quat& b, float t);
/// nlerp without the limit on t: beyond 1 it overshoots past b.
Quat nlerpUnclamped(const Quat& a, const Quat& b, float t);

/// `from` turned toward `to` by at most maxDegrees (reaching `to` exactly when closer).
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);

/// Angle (0 ... 360 degrees) and unit axis of a rotation; the identity gives 0 about +x.
void toAngleAxis(const Quat& q, float& degrees, Vec3& axis);

}  // namespace motorua
