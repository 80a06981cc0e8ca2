#pragma once
// Near-asserts for vectors and rotations, with the distance or angle in the failure message:
// EXPECT_TRUE(near(a, b, 0.01f)), EXPECT_TRUE(nearRot(q, r, 1)).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace motorua::test {

/// Within `tol` metres (or units) of each other.
inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float tol) {
  if ((a - b).length() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", "
         << b.z << "), off by " << distance(a, b);
}

/// Within `tol` of each other (map and screen positions).
inline ::testing::AssertionResult near(Vec2 a, Vec2 b, float tol) {
  return near(Vec3{a.x, a.y, 0}, Vec3{b.x, b.y, 0}, tol);
}

/// Rotation angle in degrees between two unit quaternions, computed in double from their
/// relative rotation so it stays accurate for tiny differences (unlike acos of a dot), and
/// apart from the math library under test.
inline double rotationDifferenceDeg(const Quat& a, const Quat& b) {
  double aw = a.w, ax = -a.x, ay = -a.y, az = -a.z;
  double bw = b.w, bx = b.x, by = b.y, bz = b.z;
  double w = aw * bw - ax * bx - ay * by - az * bz;
  double x = aw * bx + ax * bw + ay * bz - az * by;
  double y = aw * by + ay * bw + az * bx - ax * bz;
  double z = aw * bz + az * bw + ax * by - ay * bx;
  return 2 * std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(w)) * 180.0 / std::numbers::pi;
}

/// Within `tolDeg` degrees of each other.
inline ::testing::AssertionResult nearRot(Quat a, Quat b, double tolDeg) {
  double d = rotationDifferenceDeg(a, b);
  if (d <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << d << " degrees";
}

}  // namespace motorua::test
