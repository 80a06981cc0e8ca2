#include "platform/math/Quat.h"

#include <cmath>

namespace motorua {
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
  // Writing q = R_y(yaw) R_x(pitch) R_z(roll) out with half angles a = yaw/2, b = pitch/2,
  // c = roll/2 gives
  //   q.w + q.x = (cos b + sin b) cos(a - c),   q.y - q.z = (cos b + sin b) sin(a - c),
  //   q.w - q.x = (cos b - sin b) cos(a + c),   q.y + q.z = (cos b - sin b) sin(a + c).
  // For pitch in -90 ... 90 both factors are >= 0, so each pair gives its half-angle sum
  // by atan2, and the pair lengths p = cos b + sin b and s = cos b - sin b give the pitch.
  // Unlike asin of a matrix entry this stays accurate right up to the poles, where only
  // one of the sums is defined (s = 0 looking straight down, p = 0 straight up) and the
  // roll folds into the yaw. Negating q moves both sums by 180, which cancels mod 360.
  Quat q = normalized();
  float p = std::hypot(q.y - q.z, q.w + q.x);
  float s = std::hypot(q.y + q.z, q.w - q.x);
  float ex = 2.0f * std::atan2(p - s, p + s);
  float diff = std::atan2(q.y - q.z, q.w + q.x);  // a - c
  float sum = std::atan2(q.y + q.z, q.w - q.x);   // a + c
  // Below this the pole's undefined sum is rounding noise; dropping the roll there costs
  // at most ~1.5e-5 rad of rotation.
  constexpr float kPole = 1e-5f;
  float ey, ez;
  if (s < kPole) {
    ey = 2.0f * diff;
    ez = 0;
  } else if (p < kPole) {
    ey = 2.0f * sum;
    ez = 0;
  } else {
    ey = sum + diff;
    ez = sum - diff;
  }
  return {repeat(ex * kRadToDeg, 360.0f), repeat(ey * kRadToDeg, 360.0f),
          repeat(ez * kRadToDeg, 360.0f)};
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

float angle(const Quat& a, const Quat& b) {
  float d = std::fmin(std::fabs(dot(a, b)), 1.0f);
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

Quat slerpUnclamped(const Quat& a, const Quat& b0, float t) {
  Quat b = b0;
  float c = dot(a, b);
  if (c < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    c = -c;
  }
  float wa, wb;
  if (t == 0 || t == 1) {
    // The ends, as the arc below gives them (sin 0 / sin theta and sin theta / sin theta are
    // exactly 0 and 1), without its trigonometry: blends at full weight are most of them.
    wa = t == 0 ? 1.0f : 0.0f;
    wb = 1.0f - wa;
  } else if (c > 0.9995f) {
    // Nearly equal: sin(theta) is too small to divide by; the chord is the arc here.
    wa = 1.0f - t;
    wb = t;
  } else {
    float theta = std::acos(c);
    float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

Quat slerp(const Quat& a, const Quat& b, float t) {
  return slerpUnclamped(a, b, clamp01(t));
}

Quat nlerpUnclamped(const Quat& a, const Quat& b, float t) {
  float sb = dot(a, b) < 0 ? -1.0f : 1.0f;
  float ta = 1.0f - t, tb = t * sb;
  return Quat{a.x * ta + b.x * tb, a.y * ta + b.y * tb, a.z * ta + b.z * tb, a.w * ta + b.w * tb}
      .normalized();
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
  return nlerpUnclamped(a, b, clamp01(t));
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float a = angle(from, to);
  if (a == 0 || a <= maxDegrees) return to;
  return slerpUnclamped(from, to, maxDegrees / a);
}

void toAngleAxis(const Quat& q0, float& degrees, Vec3& axis) {
  Quat q = q0.normalized();
  float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (s < 1e-7f) {
    degrees = 0;
    axis = Vec3::right();
    return;
  }
  degrees = 2.0f * std::atan2(s, q.w) * kRadToDeg;
  axis = Vec3{q.x, q.y, q.z} / s;
}

}  // namespace motorua
