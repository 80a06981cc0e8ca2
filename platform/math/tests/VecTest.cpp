/*
 * Checks the vector helpers on small vectors whose results can be worked out by hand. The angle
 * tests cover the threshold below which vectors count as having no direction, rounding at the ends
 * of the cosine range, and the sign given by an axis. The other tests compare whole vectors
 * through near with a small tolerance, including zero directions and steps that would pass the
 * target.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Vec.h"
#include "testkit/Near.h"

namespace motorua {
namespace {

using test::near;

TEST(VecAngle, IsUnsignedDegrees) {
  struct Case {
    Vec3 u, v;
    float expected;
  };
  const Case cases[] = {
      {Vec3::forward(), Vec3::right(), 90},
      {Vec3::forward(), -Vec3::forward(), 180},
      {Vec3::forward(), Vec3{0, 1, 1}, 45},
      {Vec3{0, 5, 0}, Vec3{0, 0.1f, 0.1f}, 45},  // lengths do not matter
      {Vec3{0, -1, 1}, Vec3{0, 1, 1}, 90},
  };
  for (const Case& c : cases) EXPECT_NEAR(angle(c.u, c.v), c.expected, 1e-3f);
}

TEST(VecAngle, IsZeroWhenTheLengthProductIsBelow1e15) {
  EXPECT_EQ(angle(Vec3::zero(), Vec3::forward()), 0);
  EXPECT_EQ(angle(Vec3::forward(), Vec3::zero()), 0);
  // sqrt(1e-16 * 1e-16) = 1e-16 < 1e-15: zero although the vectors are perpendicular.
  EXPECT_EQ(angle(Vec3{1e-8f, 0, 0}, Vec3{0, 1e-8f, 0}), 0);
  // sqrt(1e-14 * 1e-14) = 1e-14 >= 1e-15: a real angle.
  EXPECT_NEAR(angle(Vec3{1e-7f, 0, 0}, Vec3{0, 1e-7f, 0}), 90, 1e-3f);
  // One short vector against a unit one: sqrt(1e-16 * 1) = 1e-8, still measured.
  EXPECT_NEAR(angle(Vec3{1e-8f, 0, 0}, Vec3{0, 1, 0}), 90, 1e-3f);
}

TEST(VecAngle, ClampsRoundingBeyondOne) {
  Vec3 v{0.1f, 0.2f, 0.3f};
  float a = angle(v, v);
  EXPECT_FALSE(std::isnan(a));
  // The tolerance is wide because acos is steep near 1: a cosine one float step low, 1 - 6e-8,
  // already gives about 0.02 degrees.
  EXPECT_NEAR(a, 0, 0.05f);
  float b = angle(v, -v);
  EXPECT_FALSE(std::isnan(b));
  EXPECT_NEAR(b, 180, 0.05f);
}

TEST(VecAngle, SignedAngleFollowsTheAxis) {
  // Turning forward onto right is a positive yaw, as Euler(0, 90, 0) does.
  EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90, 1e-3f);
  EXPECT_NEAR(signedAngle(Vec3::forward(), -Vec3::right(), Vec3::up()), -90, 1e-3f);
  EXPECT_NEAR(signedAngle(Vec3::forward(), -Vec3::right(), -Vec3::up()), 90, 1e-3f);
}

TEST(VecHelpers, LerpLimitsT) {
  Vec3 a{0, 0, 0}, b{2, 4, 6};
  EXPECT_TRUE(near(lerp(a, b, 0.5f), Vec3{1, 2, 3}, 1e-5f));
  EXPECT_TRUE(near(lerp(a, b, 2), b, 1e-5f));
  EXPECT_TRUE(near(lerp(a, b, -1), a, 1e-5f));
  EXPECT_TRUE(near(lerpUnclamped(a, b, 2), Vec3{4, 8, 12}, 1e-5f));
}

TEST(VecHelpers, ProjectAndProjectOnPlane) {
  // The length of the direction cancels out: dot = 40, squared length = 100, and 40 / 100 * 10 =
  // 4.
  EXPECT_TRUE(near(project(Vec3{3, 4, 0}, Vec3{0, 10, 0}), Vec3{0, 4, 0}, 1e-5f));
  EXPECT_TRUE(near(project(Vec3{1, 1, 0}, Vec3{1, -1, 0}), Vec3::zero(), 1e-5f));
  // A zero direction has squared length 0 and must give zero, not NaN; projectOnPlane then has
  // nothing to subtract and returns its input.
  EXPECT_TRUE(near(project(Vec3{3, 4, 5}, Vec3::zero()), Vec3::zero(), 1e-5f));
  EXPECT_TRUE(near(projectOnPlane(Vec3{3, 4, 5}, Vec3{0, 2, 0}), Vec3{3, 0, 5}, 1e-5f));
  EXPECT_TRUE(near(projectOnPlane(Vec3{3, 4, 5}, Vec3::zero()), Vec3{3, 4, 5}, 1e-5f));
}

TEST(VecHelpers, MoveTowardsAndClampMagnitude) {
  EXPECT_TRUE(near(moveTowards(Vec3::zero(), Vec3{10, 0, 0}, 3), Vec3{3, 0, 0}, 1e-5f));
  EXPECT_TRUE(near(moveTowards(Vec3{1, 1, 1}, Vec3{1, 1, 4}, 5), Vec3{1, 1, 4}, 1e-5f));
  // The distance is 5, so a step of 2.5 covers half of it.
  EXPECT_TRUE(near(moveTowards(Vec3{0, 3, 4}, Vec3{0, 0, 0}, 2.5f), Vec3{0, 1.5f, 2}, 1e-5f));
  EXPECT_TRUE(near(clampMagnitude(Vec3{3, 4, 0}, 2.5f), Vec3{1.5f, 2, 0}, 1e-5f));
  EXPECT_TRUE(near(clampMagnitude(Vec3{3, 4, 0}, 10), Vec3{3, 4, 0}, 1e-5f));
  // A negative limit counts as zero; scaling by -1 / 5 would turn the vector around.
  EXPECT_TRUE(near(clampMagnitude(Vec3{3, 4, 0}, -1), Vec3::zero(), 1e-5f));
}

}  // namespace
}  // namespace motorua
