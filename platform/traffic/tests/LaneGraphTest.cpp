// The lane graph: bad files are refused with the reason, and the city's graph is one that
// traffic can drive forever without leaving the road.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/traffic/LaneGraph.h"

namespace motorua {
namespace {

// `reason` has to occur somewhere in the error message, so the wording around it is free to
// change.
struct BadGraph {
  const char* text;
  const char* reason;
};

class BadGraphs : public ::testing::TestWithParam<BadGraph> {};

TEST_P(BadGraphs, AreRefusedWithTheReason) {
  auto g = LaneGraph::parse(GetParam().text, "traffic/Bad.json");
  ASSERT_FALSE(g);
  EXPECT_NE(g.error().find(GetParam().reason), std::string::npos) << g.error();
  EXPECT_NE(g.error().find("traffic/Bad.json"), std::string::npos) << g.error();
}

INSTANTIATE_TEST_SUITE_P(
    LaneGraph, BadGraphs,
    ::testing::Values(
        BadGraph{"{", ""}, BadGraph{R"({"nodes": [[0, 0, 0]]})", "\"lanes\""},
        BadGraph{R"({"nodes": [[0, 0]], "lanes": []})", "nodes[0]"},
        BadGraph{
            R"({"nodes": [[0, 0, 0], [0, 0, 9]], "lanes": [{"from": 0, "to": 2, "speed": 50}]})",
            "lanes[0].to"},
        BadGraph{R"({"nodes": [[0, 0, 0], [0, 0, 9]], "lanes": [{"from": 0, "to": 1}]})", "speed"},
        BadGraph{
            R"({"nodes": [[0, 0, 0], [0, 0, 0]], "lanes": [{"from": 0, "to": 1, "speed": 9}]})",
            "zero length"},
        BadGraph{R"({"nodes": [[0, 0, 0], [0, 0, 9]], "lanes": [{"from": 0, "to": 1, "speed": 9}],
                     "intersections": [{"position": [0, 0, 0], "phases": [[3]]}]})",
                 "phases"}));

class CityGraph : public ::testing::Test {
 protected:
  World world;
  std::shared_ptr<const LaneGraph> g;
  // A failed ASSERT in SetUp() keeps the test body from running, so the tests use `g` without
  // checking it.
  void SetUp() override {
    auto loaded = LaneGraph::load(world, "CityLanes");
    ASSERT_TRUE(loaded) << loaded.error();
    g = *loaded;
  }
};

TEST_F(CityGraph, EveryLaneLeadsOnAndEveryArrivingLaneHasALight) {
  ASSERT_GT(g->lanes().size(), 100u);
  int arriving = 0;
  for (size_t i = 0; i < g->lanes().size(); ++i) {
    const TrafficLane& l = g->lanes()[i];
    EXPECT_FALSE(g->outgoing(l.to).empty()) << "lane " << i << " is a dead end";
    // A lane arrives at a crossing when it lies outside one itself and the first lane leading on
    // from its end lies inside one.
    if (l.crossing < 0 && g->lanes()[size_t(g->outgoing(l.to)[0])].crossing >= 0) {
      ++arriving;
      EXPECT_GE(l.light, 0) << "lane " << i << " reaches a crossing without a light";
    }
  }
  // Keeps the test from passing on a graph where the condition above hardly ever holds and no
  // light is checked.
  EXPECT_GT(arriving, 100);
}

TEST_F(CityGraph, TurnsThroughACrossingStayOnTheRoadWithRoomForACar) {
  // The roads are 8 m wide: a car 1.8 m wide whose centre keeps 3.1 m from the road's middle
  // stays off the kerbs. A straight chord from lane to lane would cut the corners.
  int turns = 0;
  for (const TrafficLane& l : g->lanes()) {
    if (l.crossing < 0) continue;
    Vec3 c = g->crossings()[size_t(l.crossing)].position;
    // Two points make a straight lane; more than two mark a turn and add one to the count.
    turns += l.points.size() > 2;
    for (float s = 0; s <= l.length; s += 0.25f) {
      // pointAt() takes an index, which is worked out from the lane's place in the vector.
      Vec3 p = g->pointAt(static_cast<int>(&l - g->lanes().data()), s);
      // The smaller offset is the distance from the middle of the nearer road. At 3 m by 9 m from
      // the centre it is 3, within a road; at 5 by 5 it is 5, a cut corner.
      float inside = std::min(std::fabs(p.x - c.x), std::fabs(p.z - c.z));
      ASSERT_LE(inside, 3.1f) << "at " << p.x << ", " << p.z;
    }
  }
  EXPECT_GT(turns, 200);
}

TEST_F(CityGraph, APointProjectsBackToWhereItLiesAlongTheLane) {
  for (int li : {0, 5, 800, 1500}) {
    const TrafficLane& l = g->lanes()[size_t(li)];
    for (float s : {0.0f, l.length / 3, l.length}) {
      Vec3 dir;
      Vec3 p = g->pointAt(li, s, &dir);
      float off = -1;
      // The shift is level and square to the lane: heading (0, 0, 1) moves the point 0.4 m along
      // x. It must leave the distance along the lane as it was and come back as the offset.
      // Starting `off` at -1 shows up a project() that never sets it.
      EXPECT_NEAR(g->project(li, p + Vec3{dir.z, 0, -dir.x} * 0.4f, &off), s, 0.05f);
      EXPECT_NEAR(off, 0.4f, 0.01f);
    }
  }
}

}  // namespace
}  // namespace motorua
