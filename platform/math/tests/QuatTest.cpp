#include "platform/math/Quat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Scalar.h"
#include "testkit/Near.h"

namespace motorua {
namespace {

using test::near;
using test::nearRot;

TEST(QuatEuler, PositiveXTurnsForwardDownAndPositiveYTurnsItRight) {
  EXPECT_TRUE(near(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3{0, -1, 0}, 1e-5f));
  EXPECT_TRUE(near(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right(), 1e-5f));
  EXPECT_TRUE(near(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up(), 1e-5f));
  EXPECT_TRUE(near(Quat::euler(-30, 0, 0) * Vec3::forward(),
                   Vec3{0, std::sin(30 * kDegToRad), std::cos(30 * kDegToRad)}, 1e-5f));
}

TEST(QuatEuler, AppliesZThenXThenY) {
  // x before y: up pitched by +90 becomes forward, which the yaw then turns right.
  // (y before x would leave up as up, then pitch it to forward.)
  EXPECT_TRUE(near(Quat::euler(90, 90, 0) * Vec3::up(), Vec3::right(), 1e-5f));
  // z before x: right rolled by +90 becomes up, which the pitch turns forward.
  EXPECT_TRUE(near(Quat::euler(90, 0, 90) * Vec3::right(), Vec3::forward(), 1e-5f));
  // And the composition is literally R_y * R_x * R_z.
  Quat composed = Quat::angleAxis(25, Vec3::up()) * Quat::angleAxis(-40, Vec3::right()) *
                  Quat::angleAxis(70, Vec3::forward());
  EXPECT_TRUE(nearRot(Quat::euler(-40, 25, 70), composed, 1e-4));
}

TEST(QuatEuler, ReadsBackEachAngleInZeroTo360) {
  struct Case {
    Vec3 in, expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{-30, 0, 0}, {330, 0, 0}},
      {{30, -90, 0}, {30, 270, 0}},
      {{10, 20, -30}, {10, 20, 330}},
      {{0, 360, 0}, {0, 0, 0}},
      {{0, 0, 725}, {0, 0, 5}},
      // A nose lifted 100 degrees (past vertical) reads as 80 degrees up, facing backwards
      // and upside down.
      {{-100, 0, 0}, {280, 180, 180}},
      {{100, 0, 0}, {80, 180, 180}},
  };
  for (const Case& c : cases) {
    Vec3 e = Quat::euler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(deltaAngle(e[i], c.expected[i]), 0, 2e-3f)
          << "euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ") axis " << i << " read "
          << e[i];
    }
  }
}

TEST(QuatEuler, RoundTripsOverATableOfAnglesIncludingThePoles) {
  const float xs[] = {0,  10,  45,  80,  89,  89.5f,  89.9f,   89.99f,
                      90, -10, -45, -80, -89, -89.9f, -89.99f, -90};
  const float ys[] = {0, 40, 200, -170, 359.5f};
  const float zs[] = {0, 30, 170, -100, 180};
  for (float x : xs) {
    for (float y : ys) {
      for (float z : zs) {
        Quat q = Quat::euler(x, y, z);
        Vec3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(e[i], 0.0f);
          EXPECT_LT(e[i], 360.0f);
        }
        // x lies in -90 ... 90, written as 0 ... 90 or 270 ... 360.
        EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e.x;
        // Near the poles y and z are not unique, so compare the rotations they make.
        EXPECT_TRUE(nearRot(Quat::euler(e), q, 1e-3))
            << "euler(" << x << ", " << y << ", " << z << ") read (" << e.x << ", " << e.y << ", "
            << e.z << ")";
        // Away from the poles the angles themselves come back, and x always does.
        EXPECT_NEAR(deltaAngle(e.x, x), 0, 2e-3f) << x << " " << y << " " << z;
        if (std::fabs(x) <= 80) {
          EXPECT_NEAR(deltaAngle(e.y, y), 0, 2e-3f) << x << " " << y << " " << z;
          EXPECT_NEAR(deltaAngle(e.z, z), 0, 2e-3f) << x << " " << y << " " << z;
        }
      }
    }
  }
}

TEST(QuatEuler, AtThePoleTheRollFoldsIntoTheYaw) {
  Vec3 up = Quat::euler(90, 40, 30).eulerAngles();  // R_x(90) R_z(z) = R_y(-z) R_x(90)
  EXPECT_NEAR(deltaAngle(up.x, 90), 0, 1e-3f);
  EXPECT_NEAR(deltaAngle(up.y, 10), 0, 1e-3f);
  EXPECT_NEAR(deltaAngle(up.z, 0), 0, 1e-3f);
  Vec3 down = Quat::euler(-90, 40, 30).eulerAngles();  // R_x(-90) R_z(z) = R_y(z) R_x(-90)
  EXPECT_NEAR(deltaAngle(down.x, 270), 0, 1e-3f);
  EXPECT_NEAR(deltaAngle(down.y, 70), 0, 1e-3f);
  EXPECT_NEAR(deltaAngle(down.z, 0), 0, 1e-3f);
}

TEST(QuatEuler, ReadsTheSameFromANegatedQuaternion) {
  Quat q = Quat::euler(20, 130, -60);
  Quat n{-q.x, -q.y, -q.z, -q.w};
  Vec3 a = q.eulerAngles(), b = n.eulerAngles();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(deltaAngle(a[i], b[i]), 0, 1e-3f);
}

TEST(QuatAngleAxis, NormalisesTheAxisAndTreatsZeroAsIdentity) {
  EXPECT_TRUE(near(Quat::angleAxis(90, Vec3{0, 5, 0}) * Vec3::forward(), Vec3::right(), 1e-5f));
  EXPECT_EQ(Quat::angleAxis(90, Vec3::zero()), Quat::identity());
  float deg;
  Vec3 axis;
  toAngleAxis(Quat::angleAxis(60, Vec3{0, 0, 2}), deg, axis);
  EXPECT_NEAR(deg, 60, 1e-3f);
  EXPECT_TRUE(near(axis, Vec3::forward(), 1e-5f));
  toAngleAxis(Quat::identity(), deg, axis);
  EXPECT_EQ(deg, 0);
  EXPECT_TRUE(near(axis, Vec3::right(), 1e-5f));
}

TEST(QuatAngle, FollowsTheDotRuleAndItsZeroThreshold) {
  Quat id = Quat::identity();
  Quat q = Quat::euler(10, 20, 30);
  EXPECT_EQ(angle(q, q), 0);
  EXPECT_EQ(angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 0);  // same rotation, opposite sign
  EXPECT_NEAR(angle(id, Quat::angleAxis(90, Vec3::up())), 90, 1e-3f);
  EXPECT_NEAR(angle(id, Quat::angleAxis(270, Vec3::up())), 90, 1e-3f);  // the short way
  EXPECT_NEAR(angle(id, Quat::angleAxis(180, Vec3::right())), 180, 1e-3f);
  // 0.1 degree: d = cos(0.05 deg) = 0.99999962 > 0.999999, so it reads 0.
  EXPECT_EQ(angle(id, Quat::angleAxis(0.1f, Vec3::up())), 0);
  // 0.2 degree: d = cos(0.1 deg) = 0.99999848, measured (coarsely, acos near 1 in float).
  EXPECT_NEAR(angle(id, Quat::angleAxis(0.2f, Vec3::up())), 0.2f, 0.02f);
}

TEST(QuatInterpolation, SlerpLimitsTAndTakesTheShorterArc) {
  Quat id = Quat::identity();
  Quat yaw90 = Quat::angleAxis(90, Vec3::up());
  EXPECT_TRUE(nearRot(slerp(id, yaw90, 0.5f), Quat::angleAxis(45, Vec3::up()), 1e-3));
  EXPECT_TRUE(nearRot(slerp(id, yaw90, 0.25f), Quat::angleAxis(22.5f, Vec3::up()), 1e-3));
  EXPECT_TRUE(nearRot(slerp(id, yaw90, 2), yaw90, 1e-3));
  EXPECT_TRUE(nearRot(slerp(id, yaw90, -1), id, 1e-3));
  EXPECT_TRUE(nearRot(slerpUnclamped(id, yaw90, 2), Quat::angleAxis(180, Vec3::up()), 1e-3));
  // 270 degrees one way is 90 the other way.
  EXPECT_TRUE(nearRot(slerp(id, Quat::angleAxis(270, Vec3::up()), 0.5f),
                      Quat::angleAxis(-45, Vec3::up()), 1e-3));
  Quat q = Quat::euler(10, 20, 30);
  EXPECT_TRUE(nearRot(slerp(q, Quat{-q.x, -q.y, -q.z, -q.w}, 0.5f), q, 1e-3));
  // Nearly equal rotations take the linear path without dividing by a tiny sine.
  Quat near = Quat::angleAxis(0.01f, Vec3::right());
  EXPECT_TRUE(slerp(id, near, 0.5f).isFinite());
  EXPECT_TRUE(nearRot(slerp(id, near, 0.5f), Quat::angleAxis(0.005f, Vec3::right()), 1e-4));
}

TEST(QuatInterpolation, NlerpLimitsTTakesTheShorterArcAndNormalises) {
  Quat id = Quat::identity();
  Quat yaw90 = Quat::angleAxis(90, Vec3::up());
  Quat mid = nlerp(id, yaw90, 0.5f);
  EXPECT_NEAR(dot(mid, mid), 1, 1e-6f);
  // By symmetry the halfway blend is the halfway rotation.
  EXPECT_TRUE(nearRot(mid, Quat::angleAxis(45, Vec3::up()), 1e-3));
  EXPECT_TRUE(nearRot(nlerp(id, yaw90, 1.5f), yaw90, 1e-3));
  EXPECT_TRUE(nearRot(nlerp(id, yaw90, -0.5f), id, 1e-3));
  Quat negated{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w};
  EXPECT_TRUE(nearRot(nlerp(id, negated, 0.5f), mid, 1e-3));
  // Unclamped, t = 2 blends -id + 2 yaw90 = (0, 1.414, 0, 0.414): about 147 degrees of yaw,
  // past the target (a long frame overshoots).
  float deg;
  Vec3 axis;
  toAngleAxis(nlerpUnclamped(id, yaw90, 2), deg, axis);
  EXPECT_NEAR(deg, 2 * std::atan2(std::sqrt(2.0f), std::sqrt(2.0f) - 1) * kRadToDeg, 1e-2f);
  EXPECT_TRUE(near(axis, Vec3::up(), 1e-5f));
}

TEST(QuatInterpolation, RotateTowardsStepsByAtMostMaxDegrees) {
  Quat id = Quat::identity();
  Quat yaw90 = Quat::angleAxis(90, Vec3::up());
  EXPECT_TRUE(nearRot(rotateTowards(id, yaw90, 30), Quat::angleAxis(30, Vec3::up()), 1e-2));
  EXPECT_EQ(rotateTowards(id, yaw90, 120), yaw90);
  EXPECT_EQ(rotateTowards(yaw90, yaw90, 5), yaw90);
}

TEST(QuatConstruction, LookAndFromToRotations) {
  Quat look = Quat::lookRotation(Vec3::right());
  EXPECT_TRUE(near(look * Vec3::forward(), Vec3::right(), 1e-5f));
  EXPECT_TRUE(near(look * Vec3::up(), Vec3::up(), 1e-5f));
  Quat tilted = Quat::lookRotation(Vec3{0, 0, 5}, Vec3{1, 1, 0});
  EXPECT_TRUE(near(tilted * Vec3::forward(), Vec3::forward(), 1e-5f));
  EXPECT_TRUE(near(tilted * Vec3::up(), Vec3{1, 1, 0}.normalized(), 1e-5f));
  Quat straightUp = Quat::lookRotation(Vec3::up());  // forward parallel to up
  EXPECT_TRUE(straightUp.isFinite());
  EXPECT_TRUE(near(straightUp * Vec3::forward(), Vec3::up(), 1e-5f));
  EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());

  EXPECT_TRUE(near(Quat::fromToRotation(Vec3::forward(), Vec3::right()) * Vec3::forward(),
                   Vec3::right(), 1e-5f));
  EXPECT_TRUE(near(Quat::fromToRotation(Vec3{0, 0, 3}, Vec3{0, -2, 0}) * Vec3::forward(),
                   Vec3{0, -1, 0}, 1e-5f));
  EXPECT_TRUE(near(Quat::fromToRotation(Vec3::forward(), -Vec3::forward()) * Vec3::forward(),
                   -Vec3::forward(), 1e-5f));
  EXPECT_TRUE(near(Quat::fromToRotation(Vec3::right(), -Vec3::right()) * Vec3::right(),
                   -Vec3::right(), 1e-5f));
  EXPECT_EQ(Quat::fromToRotation(Vec3::zero(), Vec3::up()), Quat::identity());
}

TEST(QuatProduct, RightFactorAppliesFirst) {
  Quat pitch = Quat::angleAxis(90, Vec3::right()), yaw = Quat::angleAxis(90, Vec3::up());
  // (yaw * pitch) * up: pitch first (up -> forward), then yaw (forward -> right).
  EXPECT_TRUE(near((yaw * pitch) * Vec3::up(), Vec3::right(), 1e-5f));
  EXPECT_TRUE(near((yaw * pitch) * Vec3::up(), yaw * (pitch * Vec3::up()), 1e-5f));
  EXPECT_TRUE(nearRot(pitch * pitch.inverse(), Quat::identity(), 1e-4));
}

}  // namespace
}  // namespace motorua
