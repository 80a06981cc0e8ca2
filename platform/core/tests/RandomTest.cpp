/*
 * Checks the generator that each World holds: repeatable sequences from a seed, the bounds of both
 * kinds of range, and queued points that take the place of generated ones.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/Random.h"

namespace motorua {
namespace {

TEST(Random, EachWorldRepeatsItsOwnSequenceFromItsSeed) {
  World a, b;
  auto draw = [](World& w) {
    std::vector<int> v;
    for (int i = 0; i < 20; ++i) v.push_back(Random::of(w).range(0, 1000));
    return v;
  };
  EXPECT_EQ(draw(a), draw(b)) << "every World starts from the same seed";
  Random::of(a).seed(7);
  Random::of(b).seed(8);
  EXPECT_NE(draw(a), draw(b));
  Random::of(a).seed(7);
  auto again = draw(a);
  Random::of(a).seed(7);
  EXPECT_EQ(draw(a), again);
}

TEST(Random, IntegersStopBeforeTheTopAndFloatsReachBothEnds) {
  World w;
  Random& r = Random::of(w);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int k = r.range(0, 4);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 4);
    seen.insert(k);
    float f = r.range(20.0f, 50.0f);
    ASSERT_GE(f, 20.0f);
    ASSERT_LE(f, 50.0f);
  }
  EXPECT_EQ(seen.size(), 4u);
  // An empty or reversed range gives its first argument, so {3, 1} gives 3; {5, 6} holds nothing
  // but 5.
  const std::pair<int, int> empty[] = {{0, 0}, {3, 1}, {5, 6}};
  for (auto [lo, hi] : empty) EXPECT_EQ(r.range(lo, hi), lo) << lo << ", " << hi;

  // Queued points: the ends of the range exactly, then the generator again.
  r.queue({0.0, 1.0, 1.0, 2.0});
  EXPECT_EQ(r.range(20.0f, 50.0f), 20.0f);
  EXPECT_EQ(r.range(20.0f, 50.0f), 50.0f);
  EXPECT_EQ(r.range(0, 4), 3) << "the last point of an integer range is its top value";
  EXPECT_EQ(r.range(0, 4), 3) << "points beyond 1 count as 1";
  Random::of(w).seed(Random::kDefaultSeed);
  World fresh;
  // The four draws above used up the queue, one point each, so the reseeded generator must agree
  // with that of a new World. The wide range makes a chance match unlikely.
  EXPECT_EQ(r.range(0, 1 << 30), Random::of(fresh).range(0, 1 << 30));
}

}  // namespace
}  // namespace motorua
