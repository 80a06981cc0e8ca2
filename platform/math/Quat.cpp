#include "platform/math/Quat.h"

#include <cmath>
#include <numbers>

namespace motorua {
namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // fmod can hand back 360 for tiny negatives after the addition.
  return r >= 360.0f ? 0.0f : r;
}
}  // namespace

Quat Quat::angleAxis(float degrees, Vec3 axis) {
  float len = axis.length();
  if (len < 1e-6f) return identity();
  Vec3 n = axis / len;
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
  return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) *
         angleAxis(zDeg, Vec3::forward());
}

Quat Quat::normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n < 1e-12f) return identity();
  return {x / n, y / n, z / n, w / n};
}

bool Quat::isFinite() const {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

Vec3 Quat::eulerAngles() const {
  // Rotation matrix entries of the unit quaternion; R = Ry * Rx * Rz gives
  // m12 = -sin(x), m02 = sin(y)cos(x), m22 = cos(y)cos(x), m10 = cos(x)sin(z), m11 = cos(x)cos(z).
  Quat q = normalized();
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float sx = -m12;
  if (sx > 1) sx = 1;
  if (sx < -1) sx = -1;
  float ex = std::asin(sx);
  float ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock: the z turn folds into y.
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  return {wrap360(ex * kRadToDeg), wrap360(ey * kRadToDeg), wrap360(ez * kRadToDeg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrLength() < 1e-12f) return identity();
  Vec3 r = cross(up, f).normalized();
  if (r.sqrLength() < 1e-12f) {
    // Forward parallel to up: pick any right axis.
    r = cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::right(), f).normalized();
  }
  Vec3 u = cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.normalized(), b = to.normalized();
  if (a.sqrLength() < 1e-12f || b.sqrLength() < 1e-12f) return identity();
  float d = dot(a, b);
  if (d < -0.999999f) {
    Vec3 axis = cross(Vec3::right(), a);
    if (axis.sqrLength() < 1e-6f) axis = cross(Vec3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

}  // namespace motorua
