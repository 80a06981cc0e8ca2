/*
 * Checks the scalar math helpers against hand-worked values, with weight on inputs where a plain
 * formula goes wrong: reversed bounds, empty ranges, NaN and results that round onto a limit.
 * Larger sets of inputs sit in tables walked by one loop, which prints the inputs when a case
 * fails. The tests share no mutable state, so their order does not matter.
 */
#include "platform/math/Scalar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace motorua {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ClampCase {
  float v, lo, hi, expected;
};

TEST(Clamp, TestsLowerBoundFirstEvenWhenBoundsAreReversed) {
  const ClampCase cases[] = {
      {-1, 0, 1, 0},
      {0.5f, 0, 1, 0.5f},
      {2, 0, 1, 1},
      // Reversed (lo = 5 > hi = 1): below lo gives lo, otherwise above hi gives hi.
      {0, 5, 1, 5},
      {3, 5, 1, 5},
      {5, 5, 1, 1},
      {7, 5, 1, 1},
  };
  for (const ClampCase& c : cases) {
    EXPECT_EQ(clamp(c.v, c.lo, c.hi), c.expected) << c.v << " in " << c.lo << ".." << c.hi;
  }
  EXPECT_EQ(clamp(7, 0, 4), 4);
  EXPECT_EQ(clamp(-3, 2, 0), 2);
  // NaN is neither below lo nor above hi, so it passes through both comparisons. It never equals
  // itself, hence isnan instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(clamp(kNaN, 0.0f, 1.0f)));
  EXPECT_EQ(clamp01(-0.5f), 0);
  EXPECT_EQ(clamp01(1.5f), 1);
  EXPECT_EQ(clamp01(0.25f), 0.25f);
}

TEST(Lerp, LimitsTOnlyInTheClampedForm) {
  EXPECT_FLOAT_EQ(lerp(0, 10, 0.3f), 3);
  EXPECT_EQ(lerp(0, 10, 1.5f), 10);
  EXPECT_EQ(lerp(0, 10, -1), 0);
  EXPECT_EQ(lerpUnclamped(0, 10, 1.5f), 15);
  EXPECT_EQ(lerpUnclamped(0, 10, -1), -10);
}

TEST(InverseLerp, IsLimitedAndZeroForAnEmptyRange) {
  EXPECT_EQ(inverseLerp(2, 4, 3), 0.5f);
  EXPECT_EQ(inverseLerp(4, 2, 3), 0.5f);
  EXPECT_EQ(inverseLerp(2, 4, 5), 1);
  EXPECT_EQ(inverseLerp(2, 4, 0), 0);
  // Dividing (3 - 2) by the zero width would give infinity, which the limit would turn into 1; an
  // empty range must give 0.
  EXPECT_EQ(inverseLerp(2, 2, 3), 0);
}

TEST(MoveTowards, StepsByAtMostMaxDelta) {
  EXPECT_EQ(moveTowards(0, 10, 3), 3);
  EXPECT_EQ(moveTowards(0, 2, 3), 2);
  EXPECT_EQ(moveTowards(5, 0, 2), 3);
  EXPECT_EQ(moveTowards(5, 5, 0), 5);
}

TEST(Repeat, WrapsIntoHalfOpenRange) {
  EXPECT_FLOAT_EQ(repeat(370, 360), 10);
  // A plain fmod would keep the minus sign and give -10; wrapping adds one length.
  EXPECT_FLOAT_EQ(repeat(-10, 360), 350);
  EXPECT_EQ(repeat(360, 360), 0);
  EXPECT_EQ(repeat(0, 360), 0);
  // -1e-8 + 360 rounds to 360 in float; the result must still stay below the length.
  EXPECT_EQ(repeat(-1e-8f, 360), 0);
  EXPECT_EQ(repeat(5, 0), 0);
  // pingPong runs up and back with period 2 * 2 = 4: 2.5 is on the way back, so 4 - 2.5 = 1.5.
  EXPECT_FLOAT_EQ(pingPong(2.5f, 2), 1.5f);
  EXPECT_FLOAT_EQ(pingPong(4.5f, 2), 0.5f);
  EXPECT_FLOAT_EQ(pingPong(-0.5f, 2), 0.5f);
}

TEST(DeltaAngle, WrapsIntoMinus180To180) {
  struct Case {
    float from, to, expected;
  };
  // A half turn gives +180 in either direction, so 0 to -180 is 180. From -170 to 170 the raw
  // difference 340 becomes -20.
  const Case cases[] = {
      {0, 90, 90},    {0, 270, -90}, {350, 10, 20}, {10, 350, -20},   {0, 180, 180},
      {0, -180, 180}, {720, 0, 0},   {0, 540, 180}, {-170, 170, -20}, {45, 45, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(deltaAngle(c.from, c.to), c.expected, 1e-4f) << c.from << " -> " << c.to;
  }
}

// Casting an out-of-range or NaN double to int is undefined in C++, so these inputs need fixed
// results.
TEST(FloorToInt, SaturatesAndMapsNaNToZero) {
  struct Case {
    double v;
    int expected;
  };
  const Case cases[] = {
      {2.7, 2},
      {-2.2, -3},
      {-0.0, 0},
      {3.0, 3},
      {2147483646.5, 2147483646},
      {2147483647.0, INT_MAX},
      {1e20, INT_MAX},
      {-1e20, INT_MIN},
      {std::numeric_limits<double>::infinity(), INT_MAX},
      {-std::numeric_limits<double>::infinity(), INT_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(floorToInt(c.v), c.expected) << c.v;
  // The float just below 3 must not round up on the way in.
  EXPECT_EQ(floorToInt(std::nextafter(3.0f, 0.0f)), 2);
}

TEST(RoundToEvenInt, SendsHalvesToTheEvenNeighbour) {
  struct Case {
    double v;
    int expected;
  };
  const Case cases[] = {
      {12.5, 12},       {13.5, 14},
      {0.5, 0},         {1.5, 2},
      {2.5, 2},         {-0.5, 0},
      {-1.5, -2},       {-2.5, -2},
      {12.4999, 12},    {12.5001, 13},
      {99.9, 100},      {1e10, INT_MAX},
      {-1e10, INT_MIN}, {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(roundToEvenInt(c.v), c.expected) << c.v;
  // A float speed widened and scaled in double, as the speedometer does: 12.5 km/h exactly.
  float speed = 12.5f / 4.0f;  // 3.125 m/s, exact in binary
  EXPECT_EQ(roundToEvenInt(static_cast<double>(speed) * 4.0), 12);
}

TEST(Approximately, UsesARelativeToleranceOfAMillionth) {
  EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(approximately(1.0f, 1.00001f));
  EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
  // The relative tolerance shrinks with the operands: a millionth of 1e-30 is 1e-36, far below the
  // difference. The third argument below adds an absolute tolerance.
  EXPECT_FALSE(approximately(0.0f, 1e-30f));
  EXPECT_TRUE(approximately(0.0f, 1e-30f, 1e-6f));
  EXPECT_FALSE(approximately(kNaN, kNaN));
}

}  // namespace
}  // namespace motorua
