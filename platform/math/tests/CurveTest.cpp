#include "platform/math/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/math/Scalar.h"
#include "testkit/AllocationCounter.h"

namespace motorua {
namespace {

// The line y = 2t through keys at t = 0 and t = 2, tangents equal to the slope.
AnimationCurve line(CurveWrap pre, CurveWrap post) {
  return AnimationCurve{{{0, 0, 2, 2}, {2, 4, 2, 2}}, pre, post};
}

TEST(Curve, EmptyGivesZeroAndOneKeyGivesItsValue) {
  AnimationCurve empty;
  EXPECT_EQ(empty.evaluate(3), 0);
  AnimationCurve one{{{1, 7, 5, -5}}, CurveWrap::Linear, CurveWrap::Loop};
  for (float t : {-100.0f, 0.0f, 1.0f, 2.5f, 1e9f}) EXPECT_EQ(one.evaluate(t), 7) << t;
}

TEST(Curve, HitsKeyValuesExactly) {
  AnimationCurve c{{{0, 1, 0, 0}, {1, 3, 9, -9}, {3, -2, 4, 4}}};
  EXPECT_EQ(c.evaluate(0), 1);
  EXPECT_EQ(c.evaluate(1), 3);
  EXPECT_EQ(c.evaluate(3), -2);
}

TEST(Curve, IsTheHermiteSplineBetweenKeys) {
  // Keys (t 0, value 0, out 1) and (t 2, value 4, in 3); interval 2, so the scaled slopes
  // are m0 = 1 * 2 = 2 and m1 = 3 * 2 = 6. With s = (t - 0) / 2:
  //   h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2,
  //   value = h00 * 0 + h10 * 2 + h01 * 4 + h11 * 6.
  //   t = 0.5 (s = 0.25): h10 = 0.140625, h01 = 0.15625, h11 = -0.046875 -> 0.625
  //   t = 1.0 (s = 0.5):  h10 = 0.125,    h01 = 0.5,     h11 = -0.125    -> 1.5
  //   t = 1.5 (s = 0.75): h10 = 0.046875, h01 = 0.84375, h11 = -0.140625 -> 2.625
  // The left key's in tangent and the right key's out tangent play no part (set to junk).
  AnimationCurve c{{{0, 0, 123, 1}, {2, 4, 3, -77}}};
  EXPECT_NEAR(c.evaluate(0.5f), 0.625f, 1e-6f);
  EXPECT_NEAR(c.evaluate(1.0f), 1.5f, 1e-6f);
  EXPECT_NEAR(c.evaluate(1.5f), 2.625f, 1e-6f);
}

TEST(Curve, ScalesTangentsByTheKeyInterval) {
  // Flat ends on a 0 -> 1 step over [10, 14]: the smoothstep 3s^2 - 2s^3, whatever the span.
  AnimationCurve c{{{10, 0, 0, 0}, {14, 1, 0, 0}}};
  EXPECT_NEAR(c.evaluate(11), 3 * 0.0625f - 2 * 0.015625f, 1e-6f);  // s = 0.25 -> 0.15625
  EXPECT_NEAR(c.evaluate(12), 0.5f, 1e-6f);
  // Tangents equal to the chord slope reproduce the straight line.
  AnimationCurve l = line(CurveWrap::Clamp, CurveWrap::Clamp);
  for (float t : {0.1f, 0.7f, 1.3f, 1.9f}) EXPECT_NEAR(l.evaluate(t), 2 * t, 1e-5f) << t;
}

TEST(Curve, UsesTheSegmentContainingTheTime) {
  // Three linear segments with different slopes; each time must read its own segment.
  AnimationCurve c{{{0, 0, 1, 1}, {1, 1, 1, 3}, {2, 4, 3, -4}, {3, 0, -4, -4}}};
  EXPECT_NEAR(c.evaluate(0.5f), 0.5f, 1e-5f);
  EXPECT_NEAR(c.evaluate(1.5f), 2.5f, 1e-5f);
  EXPECT_NEAR(c.evaluate(2.25f), 3.0f, 1e-5f);
}

TEST(Curve, InfiniteTangentHoldsTheValue) {
  float inf = std::numeric_limits<float>::infinity();
  AnimationCurve c{{{0, 1, 0, inf}, {1, 5, 0, 0}}};
  EXPECT_EQ(c.evaluate(0.99f), 1);
  EXPECT_EQ(c.evaluate(1), 5);
}

TEST(Curve, SortsKeysOnConstructionAndAdd) {
  AnimationCurve sorted{{{0, 0, 2, 2}, {1, 2, 2, 2}, {2, 4, 2, 2}}};
  AnimationCurve shuffled{{{2, 4, 2, 2}, {0, 0, 2, 2}, {1, 2, 2, 2}}};
  ASSERT_EQ(shuffled.size(), 3u);
  EXPECT_EQ(shuffled.keys()[0].time, 0);
  EXPECT_EQ(shuffled.keys()[2].time, 2);
  for (float t : {-1.0f, 0.3f, 1.6f, 3.0f}) EXPECT_EQ(shuffled.evaluate(t), sorted.evaluate(t));

  AnimationCurve built;
  EXPECT_EQ(built.addKey({2, 4, 2, 2}), 0);
  EXPECT_EQ(built.addKey({0, 0, 2, 2}), 0);
  EXPECT_EQ(built.addKey({1, 2, 2, 2}), 1);
  EXPECT_EQ(built.addKey({5, 9, 0, 0}), 3);
  EXPECT_EQ(built.addKey({1, 7, 0, 0}), 2);  // after the key already at t = 1
  EXPECT_EQ(built.addKey({std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}), -1);
  EXPECT_EQ(built.addKey({std::numeric_limits<float>::infinity(), 0, 0, 0}), -1);
  EXPECT_EQ(built.size(), 5u);
  for (std::size_t i = 1; i < built.size(); ++i) {
    EXPECT_LE(built.keys()[i - 1].time, built.keys()[i].time);
  }
  std::vector<Keyframe> withNaN{{0, 1, 0, 0}, {std::nanf(""), 5, 0, 0}, {1, 2, 0, 0}};
  EXPECT_EQ(AnimationCurve(withNaN).size(), 2u);
}

TEST(Curve, ClampHoldsTheEndValues) {
  AnimationCurve c = line(CurveWrap::Clamp, CurveWrap::Clamp);
  EXPECT_EQ(c.evaluate(-1), 0);
  EXPECT_EQ(c.evaluate(-1e9f), 0);
  EXPECT_EQ(c.evaluate(5), 4);
  EXPECT_EQ(c.evaluate(std::numeric_limits<float>::infinity()), 4);
}

TEST(Curve, LoopRepeatsTheKeyedSpan) {
  AnimationCurve c = line(CurveWrap::Loop, CurveWrap::Loop);
  EXPECT_NEAR(c.evaluate(2.5f), 1, 1e-5f);   // 2.5 -> 0.5
  EXPECT_NEAR(c.evaluate(7.5f), 3, 1e-5f);   // 7.5 -> 1.5
  EXPECT_NEAR(c.evaluate(4.0f), 0, 1e-5f);   // whole periods land on the first key
  EXPECT_NEAR(c.evaluate(-0.5f), 3, 1e-5f);  // -0.5 -> 1.5
  // Keys not starting at 0: span [1, 3], 3.5 -> 1.5.
  AnimationCurve shifted{{{1, 0, 2, 2}, {3, 4, 2, 2}}, CurveWrap::Loop, CurveWrap::Loop};
  EXPECT_NEAR(shifted.evaluate(3.5f), 1, 1e-5f);
  EXPECT_NEAR(shifted.evaluate(0.5f), 3, 1e-5f);  // 0.5 -> 2.5
}

TEST(Curve, PingPongBouncesOverTheKeyedSpan) {
  AnimationCurve c = line(CurveWrap::PingPong, CurveWrap::PingPong);
  EXPECT_NEAR(c.evaluate(2.5f), 3, 1e-5f);   // back down: 2.5 -> 1.5
  EXPECT_NEAR(c.evaluate(4.5f), 1, 1e-5f);   // up again: 4.5 -> 0.5
  EXPECT_NEAR(c.evaluate(-0.5f), 1, 1e-5f);  // mirrored before the start: -0.5 -> 0.5
  EXPECT_NEAR(c.evaluate(4.0f), 0, 1e-5f);
}

TEST(Curve, LinearCarriesOnAlongTheOutwardTangents) {
  // Before: first key's in tangent (1); after: last key's out tangent (3).
  AnimationCurve c{{{0, 0, 1, 2}, {2, 4, 2, 3}}, CurveWrap::Linear, CurveWrap::Linear};
  EXPECT_NEAR(c.evaluate(-1), -1, 1e-6f);
  EXPECT_NEAR(c.evaluate(-2.5f), -2.5f, 1e-6f);
  EXPECT_NEAR(c.evaluate(3), 7, 1e-6f);
  // The brake reads the drive curve at the throttle input, -2 and below.
  AnimationCurve drive{{{0, 0, 5, 5}, {1, 5, 0, 0}}, CurveWrap::Linear, CurveWrap::Clamp};
  EXPECT_NEAR(drive.evaluate(-2), -10, 1e-5f);
  EXPECT_EQ(drive.evaluate(4), 5);
}

TEST(Curve, PreAndPostWrapAreIndependent) {
  AnimationCurve c = line(CurveWrap::Clamp, CurveWrap::Loop);
  EXPECT_EQ(c.evaluate(-1), 0);
  EXPECT_NEAR(c.evaluate(3), 2, 1e-5f);
  c.setPreWrap(CurveWrap::Linear);
  c.setPostWrap(CurveWrap::Clamp);
  EXPECT_NEAR(c.evaluate(-1), -2, 1e-5f);
  EXPECT_EQ(c.evaluate(3), 4);
}

TEST(Curve, KeysAtOneTimeRepeatAsAClamp) {
  AnimationCurve c{{{1, 2, 0, 0}, {1, 6, 0, 0}}, CurveWrap::Loop, CurveWrap::PingPong};
  EXPECT_EQ(c.evaluate(0), 2);
  EXPECT_EQ(c.evaluate(1), 6);
  EXPECT_EQ(c.evaluate(5), 6);
}

TEST(Curve, NaNTimeGivesNaN) {
  AnimationCurve c = line(CurveWrap::Loop, CurveWrap::Loop);
  EXPECT_TRUE(std::isnan(c.evaluate(std::nanf(""))));
  EXPECT_TRUE(std::isnan(c.evaluate(std::numeric_limits<float>::infinity())));
}

TEST(Curve, LinearFactoryMakesAStraightLine) {
  AnimationCurve c = AnimationCurve::linear(0, 1, 4, 9);
  EXPECT_NEAR(c.evaluate(1), 3, 1e-5f);
  EXPECT_NEAR(c.evaluate(3), 7, 1e-5f);
  EXPECT_EQ(AnimationCurve::linear(2, 5, 2, 8).evaluate(0), 5);
}

TEST(Curve, EvaluateDoesNotAllocate) {
  AnimationCurve curves[] = {
      line(CurveWrap::Clamp, CurveWrap::Clamp), line(CurveWrap::Loop, CurveWrap::PingPong),
      line(CurveWrap::Linear, CurveWrap::Linear),
      AnimationCurve{{{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}, {3, 1, 0, 0}}}};
  long before = test::allocationCount();
  float sum = 0;
  for (const AnimationCurve& c : curves) {
    for (float t = -5; t < 8; t += 0.25f) sum += c.evaluate(t);
  }
  EXPECT_EQ(test::allocationCount() - before, 0);
  EXPECT_TRUE(std::isfinite(sum));
  // The counter does see allocations (so the zero above means something). The vector escapes,
  // or clang leaves out an allocation nothing uses.
  std::vector<Keyframe> keys(4);
  std::vector<Keyframe>* volatile seen = &keys;
  EXPECT_EQ(seen->size(), 4u);
  EXPECT_GT(test::allocationCount() - before, 0);
}

}  // namespace
}  // namespace motorua
