#pragma once
// Near-asserts for vectors and rotations, with the distance or angle in the failure message:
// EXPECT_TRUE(near(a, b, 0.01f)), EXPECT_TRUE(nearRot(q, r, 1)).

#include <gtest/gtest.h>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace motorua::test {

/// Within `tol` metres (or units) of each other.
inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float tol) {
  if (distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", "
         << b.z << "), off by " << distance(a, b);
}

/// Within `tolDeg` degrees of each other.
inline ::testing::AssertionResult nearRot(Quat a, Quat b, float tolDeg) {
  float d = angle(a, b);
  if (d <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << d << " degrees";
}

}  // namespace motorua::test
