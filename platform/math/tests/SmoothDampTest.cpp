#include "platform/math/SmoothDamp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testkit/Near.h"

namespace motorua {
namespace {

// Most cases use smoothTime T = 1 and dt = 0.5, so omega = 2 / T = 2, x = omega dt = 1 and
// k = 1 / (1 + 1 + 0.48 + 0.235) = 1 / 2.715 = 0.368324125...
constexpr float kK = 1.0f / 2.715f;

TEST(SmoothDamp, MatchesAHandWorkedStep) {
  // c = 0, t = 10, v = 0, no speed cap:
  //   d = c - t = -10, t' = c - d = 10, tmp = (v + omega d) dt = (0 - 20) 0.5 = -10,
  //   v' = (v - omega tmp) k = 20 k = 7.366483, result = t' + (d + tmp) k = 10 - 20 k
  //   = 2.633517.
  float v = 0;
  float r = smoothDamp(0, 10, v, 1, kInfinity, 0.5f);
  EXPECT_NEAR(r, 10 - 20 * kK, 1e-5f);
  EXPECT_NEAR(r, 2.633517f, 1e-5f);
  EXPECT_NEAR(v, 7.366483f, 1e-5f);

  // Second step from there: c = 2.633517, v = 7.366483:
  //   d = -7.366483, tmp = (7.366483 - 14.732966) 0.5 = -3.683242,
  //   v' = (7.366483 + 7.366483) k = 5.426506, result = 10 + (-11.049725) k = 5.930120.
  r = smoothDamp(r, 10, v, 1, kInfinity, 0.5f);
  EXPECT_NEAR(r, 5.930120f, 1e-4f);
  EXPECT_NEAR(v, 5.426506f, 1e-4f);
}

TEST(SmoothDamp, CapsThePursuedDistanceAtMaxSpeedTimesSmoothTime) {
  // M = 4, T = 1: d = clamp(-10, -4, 4) = -4, t' = 4, tmp = (0 - 8) 0.5 = -4,
  //   v' = 8 k = 2.946593, result = 4 + (-8) k = 1.053407.
  float v = 0;
  float r = smoothDamp(0, 10, v, 1, 4, 0.5f);
  EXPECT_NEAR(r, 1.053407f, 1e-5f);
  EXPECT_NEAR(v, 2.946593f, 1e-5f);
}

TEST(SmoothDamp, LandsOnTheTargetAndStopsWhenItWouldPassIt) {
  // c = 0, t = 1, v = 100: d = -1, tmp = (100 - 2) 0.5 = 49, result = 1 + 48 k = 18.68 > 1,
  // which has passed the target (t - c > 0 and result > t): result = t, v = 0.
  float v = 100;
  EXPECT_EQ(smoothDamp(0, 1, v, 1, kInfinity, 0.5f), 1);
  EXPECT_EQ(v, 0);
  // Downward: c = 0, t = -1, v = -100 mirrors it (t - c <= 0 and result <= t).
  v = -100;
  EXPECT_EQ(smoothDamp(0, -1, v, 1, kInfinity, 0.5f), -1);
  EXPECT_EQ(v, 0);
  // Already on the target at rest: the result (= t) counts as passed, so v stays 0.
  v = 0;
  EXPECT_EQ(smoothDamp(5, 5, v, 1, kInfinity, 0.5f), 5);
  EXPECT_EQ(v, 0);
  // On the target moving away upward: t - c = 0 and result > t is not "passed", so it
  // drifts on: d = 0, tmp = 3 * 0.5 = 1.5, result = 5 + 1.5 k, v' = (3 - 3) k = 0.
  v = 3;
  EXPECT_NEAR(smoothDamp(5, 5, v, 1, kInfinity, 0.5f), 5 + 1.5f * kK, 1e-5f);
  EXPECT_NEAR(v, 0, 1e-6f);
}

TEST(SmoothDamp, StandsStillWithoutNaNAtZeroStep) {
  // dt = 0: x = 0, k = 1, tmp = 0, v unchanged, result = t' + d = c.
  float v = 3;
  EXPECT_EQ(smoothDamp(2, 10, v, 1, kInfinity, 0), 2);
  EXPECT_EQ(v, 3);
  // Zero smoothing time is raised to 0.0001 (omega = 20000) instead of dividing by zero.
  v = 0;
  float r = smoothDamp(2, 10, v, 0, kInfinity, 0);
  EXPECT_EQ(r, 2);
  EXPECT_FALSE(std::isnan(v));
  r = smoothDamp(2, 10, v, 0, kInfinity, 0.02f);
  EXPECT_FALSE(std::isnan(r));
  EXPECT_FALSE(std::isnan(v));
  EXPECT_NEAR(r, 10, 1e-3f);
}

TEST(SmoothDamp, SettlesOnTheTargetOverManyFrames) {
  float c = 0, v = 0;
  for (int i = 0; i < 600; ++i) c = smoothDamp(c, 3, v, 0.3f, kInfinity, 1.0f / 60);
  EXPECT_NEAR(c, 3, 1e-4f);
  EXPECT_NEAR(v, 0, 1e-3f);
}

TEST(SmoothDampAngle, TurnsTheShorterWay) {
  // c = 350, t = 10: the target becomes 350 + deltaAngle(350, 10) = 370, so d = -20,
  // tmp = (0 - 40) 0.5 = -20, v' = 40 k = 14.732965, result = 370 - 40 k = 355.267035
  // (upward through 360, not down through 180; the result is not wrapped).
  float v = 0;
  float r = smoothDampAngle(350, 10, v, 1, kInfinity, 0.5f);
  EXPECT_NEAR(r, 355.267035f, 1e-4f);
  EXPECT_NEAR(v, 14.732965f, 1e-4f);
  // c = 10, t = 350: the target becomes -10, d = 20, result = -10 + 40 k = 4.732965.
  v = 0;
  r = smoothDampAngle(10, 350, v, 1, kInfinity, 0.5f);
  EXPECT_NEAR(r, 4.732965f, 1e-4f);
  EXPECT_NEAR(v, -14.732965f, 1e-4f);
  // The overshoot rule uses the moved target: it lands on 370, not on 10.
  v = 1000;
  EXPECT_NEAR(smoothDampAngle(350, 10, v, 1, kInfinity, 0.5f), 370, 1e-4f);
  EXPECT_EQ(v, 0);
}

TEST(SmoothDampVec3, AppliesTheScalarStepPerComponent) {
  Vec3 v{0, 0, 100};
  Vec3 r = smoothDamp(Vec3{0, 0, 0}, Vec3{10, -10, 1}, v, 1, kInfinity, 0.5f);
  EXPECT_TRUE(test::near(r, Vec3{2.633517f, -2.633517f, 1}, 1e-4f));
  EXPECT_TRUE(test::near(v, Vec3{7.366483f, -7.366483f, 0}, 1e-4f));
}

}  // namespace
}  // namespace motorua
