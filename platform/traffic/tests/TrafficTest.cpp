// Traffic on a lane graph: vehicles appear in the ring around the anchor out of the camera's
// view, keep their lanes, stop at red lights and for what stands in their lane, stay within
// their count, leave hidden vehicles alone and go with the set-up that made them.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/traffic/TrafficSpawner.h"
#include "platform/traffic/TrafficVehicle.h"
#include "testkit/TestKit.h"

namespace motorua {
namespace {

using test::ContentDir;

// A road north from the origin into a crossing at z = 100 (stop line at z = 95) and on to
// z = 300, where it ends. `phases` says when the road has green.
std::string straightRoad(const char* phases) {
  // Lane 0 runs to the stop line, lane 1 through the crossing and lane 2 away from it. Phases name
  // lanes by index: "[[0], []]" gives lane 0 green in the first phase.
  return std::string(R"({"nodes": [[0, 0, 0], [0, 0, 95], [0, 0, 105], [0, 0, 300]],
    "lanes": [{"from": 0, "to": 1, "speed": 50}, {"from": 1, "to": 2, "speed": 20},
              {"from": 2, "to": 3, "speed": 50}],
    "intersections": [{"position": [0, 0, 100], "phases": )") +
         phases + "}]}";
}

float flatDistance(Vec3 a, Vec3 b) {
  return Vec3{a.x - b.x, 0, a.z - b.z}.length();
}

// The length setting matches the 4 m collider, which is centred on the origin, so the front bumper
// lies 2 m ahead of the object's position.
constexpr const char* kCar = R"({"name": "TestCar", "tag": "TrafficVehicle", "components": [
  {"type": "Rigidbody", "mass": 1200, "useGravity": false, "angularDrag": 0, "constraints": 80},
  {"type": "BoxCollider", "center": [0, 0.85, 0], "size": [1.8, 1.3, 4]},
  {"type": "TrafficVehicle", "length": 4}]})";

// The fixed seed keeps the spawner from drawing one from the World. Each phase lasts `green` plus
// 3 s of amber.
std::string setup(const char* lanes, int count, float despawn, float green) {
  return std::string(
             R"({"name": "Traffic", "components": [{"type": "TrafficSpawner", "lanes": ")") +
         lanes + R"(", "anchor": "Anchor", "vehicleTemplates": ["TestCar"], "maxVehicles": )" +
         std::to_string(count) + R"(, "despawnDistance": )" + std::to_string(despawn) +
         R"(, "greenSeconds": )" + std::to_string(green) + R"(, "amberSeconds": 3, "seed": 7}]})";
}

class Traffic : public ::testing::Test {
 protected:
  ContentDir dir;
  std::unique_ptr<World> world;

  void start(const std::string& setupText, bool withAnchor = true, bool withCamera = false) {
    ContentDir::mirror(dir);
    dir.write("templates/TestCar.json", kCar);
    dir.write("templates/TestTraffic.json", setupText);
    WorldOptions o;
    o.contentRoot = dir.path();
    world = std::make_unique<World>(o);
    registerPhysicsTypes(world->types());
    registerRenderTypes(world->types());
    registerTrafficTypes(world->types());
    // With the default ring of 60 to 150 m, an anchor at z = -90 lets vehicles appear on the
    // straight road from z = 0 to z = 60, short of the stop line at 95.
    if (withAnchor) world->createObject("Anchor").transform().setPosition({0, 0, -90});
    if (withCamera) {
      GameObject& cam = world->createObject("Main Camera");
      cam.setTag("MainCamera");
      cam.addComponent<Camera>().farClipPlane = 1200;
    }
    auto made = world->instantiate(TemplateRef{"TestTraffic"});
    ASSERT_TRUE(made) << made.error();
    instance = *made;
  }
  // A despawn distance of 1000 m keeps the one vehicle on the road throughout: even the road's end
  // at z = 300 is only 390 m from the anchor.
  void road(const char* phases, float green) {
    dir.write("traffic/TestLanes.json", straightRoad(phases));
    start(setup("TestLanes", 1, 1000, green));
  }
  TrafficSpawner& spawner() { return *instance->getComponent<TrafficSpawner>(); }
  std::vector<TrafficVehicle*> onRoad() { return spawner().vehicles(); }
  // Throws because the ASSERT macros need a function returning void; the test framework reports
  // the exception as a failure.
  TrafficVehicle& only() {
    auto v = onRoad();
    if (v.size() != 1)
      throw test::KitError("expected one vehicle, found " + std::to_string(v.size()));
    return *v[0];
  }
  static float z(TrafficVehicle& v) { return v.transform().position().z; }
  bool noErrors() {
    for (auto& e : world->log().entries())
      if (e.level == LogLevel::Error) return false;
    return true;
  }

  GameObject* instance = nullptr;
};

TEST_F(Traffic, AVehicleStopsAtTheRedLightAndGoesOnAtGreen) {
  road("[[], [0]]", 20);  // the road's phase is the second: red for the first 23 s
  world->runFor(20);
  TrafficVehicle& v = only();
  EXPECT_EQ(spawner().lightFor(0), TrafficLight::Red);
  EXPECT_LT(v.speedKmh(), 1);
  // The default stopGap of 1.5 m would put the front at 93.5, inside the band from 91 to 95
  // checked here.
  float front = z(v) + v.length / 2;
  EXPECT_LE(front, 95.0f) << "over the stop line";
  EXPECT_GE(front, 91.0f) << "stopped well short of it";
  // This makes 32 s in all. The road's green runs from 23 s to 43 s, so the car has had about 9 s
  // to pull away and clear the crossing.
  world->runFor(12);
  EXPECT_EQ(spawner().lightFor(0), TrafficLight::Green);
  EXPECT_GT(z(v), 110) << "through the crossing on green";
  EXPECT_TRUE(noErrors());
}

TEST_F(Traffic, AVehicleRidesUpToSpeedAndBrakesForABikeStandingInTheLane) {
  road("[[0], []]", 100);  // green all along
  GameObject& bike = world->createObject("Bike");
  bike.setTag("Moto");
  bike.setLayer(Layers::IgnoreRaycast);  // where the game's bikes keep their colliders
  bike.transform().setPosition({0, 0.6f, 85});
  // A kinematic body is not pushed by contacts, so the bike stays at z = 85 and the gap measured
  // below keeps its meaning.
  bike.addComponent<Rigidbody>().setKinematic(true);
  bike.addComponent<BoxCollider>().setSize({0.6f, 1.2f, 2});
  float top = 0;
  // Runs frame by frame to catch the highest speed on the way. only() throws while the road is
  // empty, hence the check before it.
  for (int i = 0; i < 15 * 60; ++i) {
    world->frame();
    if (!onRoad().empty()) top = std::max(top, only().speedKmh());
  }
  EXPECT_GT(top, 45) << "the road's 50 km/h";
  TrafficVehicle& v = only();
  EXPECT_LT(v.speedKmh(), 1);
  // The bike's box is 2 m long, so its near end is at 84. A car stopped at z = 80.5 has its front
  // at 82.5, a gap of 1.5 m.
  float gap = (85 - 1) - (z(v) + v.length / 2);
  EXPECT_GT(gap, 0.3f);
  EXPECT_LT(gap, 3.0f);
  world->destroy(bike);
  world->runFor(8);
  EXPECT_GT(z(v), 100) << "on its way once the lane is clear";
}

TEST_F(Traffic, VehiclesKeepTheirLanesAtLaneHeightAndStayWithinTheirCount) {
  start(setup("CityLanes", 16, 180, 15));
  world->find("Anchor")->transform().setPosition({0, 0, 0});
  const LaneGraph& g = *spawner().graph();
  size_t most = 0;
  for (int i = 0; i < 60 * 60; ++i) {
    world->frame();
    auto vs = onRoad();
    most = std::max(most, vs.size());
    ASSERT_LE(vs.size(), 16u);
    if (i % 10) continue;
    for (TrafficVehicle* v : vs) {
      int lane = spawner().laneOf(*v);
      Vec3 p = v->transform().position();
      float off = 0;
      // project() gives the distance along the lane and the sideways offset; the distance then
      // finds the lane's height there. The test car leaves rideHeight at 0, so its origin should
      // be at that height.
      float s = g.project(lane, p, &off);
      ASSERT_LT(off, 0.5f) << "off lane " << lane << " at " << p.x << ", " << p.z;
      ASSERT_NEAR(p.y, g.pointAt(lane, s).y, 0.1f);
    }
  }
  // The limit must be reached as well as kept, or a spawner adding too few vehicles would pass.
  EXPECT_EQ(most, 16u);
  EXPECT_LE(spawner().madeCount(), 16) << "reused from the pool, never more";
  EXPECT_TRUE(noErrors());
}

TEST_F(Traffic, VehiclesAppearInTheRingAroundTheAnchorOutOfViewAndGoBeyondTheDespawnDistance) {
  start(setup("CityLanes", 12, 180, 15), true, true);
  GameObject& anchor = *world->find("Anchor");
  GameObject& cam = *world->find("Main Camera");
  Camera& camera = *cam.getComponent<Camera>();
  RenderWorld& rw = world->systemOrAdd<RenderWorld>();
  std::set<TrafficVehicle*> shown;
  int appeared = 0;
  // The anchor rides east along a road, the camera behind it looking ahead.
  for (int i = 0; i < 50 * 60; ++i) {
    // The anchor moves 0.25 m a frame. It and the camera are placed before the frame runs, so the
    // spawner works with the same positions that the checks below use.
    Vec3 a{-400 + static_cast<float>(i) * 0.25f, 0, -450 + 2};
    anchor.transform().setPosition(a);
    cam.transform().setPositionAndRotation(a + Vec3{-6, 2.5f, 0},
                                           Quat::lookRotation({1, -0.15f, 0}));
    world->frame();
    std::set<TrafficVehicle*> now;
    for (TrafficVehicle* v : onRoad()) {
      now.insert(v);
      // A vehicle not on the road in the previous frame has just appeared, whether new or back
      // from the pool, and is checked only then, before it has driven far.
      if (shown.count(v)) continue;
      ++appeared;
      Vec3 p = v->transform().position();
      float d = flatDistance(p, a);
      EXPECT_GE(d, 59) << "too near";
      EXPECT_LE(d, 151) << "too far";
      // The z test is needed because a point behind the camera can also project to coordinates
      // within the screen.
      Vec3 sp = camera.worldToScreenPoint(p, rw.screenWidth(), rw.screenHeight());
      bool onScreen = sp.z > 0 && sp.x >= 0 && sp.x <= float(rw.screenWidth()) && sp.y >= 0 &&
                      sp.y <= float(rw.screenHeight());
      EXPECT_FALSE(onScreen) << "appeared in view at " << p.x << ", " << p.z;
    }
    // A loop of its own, since the one above skips vehicles already shown and this limit holds for
    // all of them.
    for (TrafficVehicle* v : now) {
      Vec3 p = v->transform().position();
      ASSERT_LE(flatDistance(p, a), 182) << "kept beyond the despawn distance";
    }
    shown = now;
  }
  EXPECT_GT(appeared, 20) << "vehicles came and went as the anchor rode 750 m";
  // Over 20 appearances from at most 12 vehicles means that some came back from the pool.
  EXPECT_LE(spawner().madeCount(), 12);
}

TEST_F(Traffic, HiddenVehiclesAreLeftAloneAndAllGoWithTheSetUp) {
  start(setup("CityLanes", 10, 180, 15));
  world->find("Anchor")->transform().setPosition({0, 0, 0});
  world->runFor(15);
  auto vs = onRoad();
  ASSERT_EQ(vs.size(), 10u);
  vs[0]->gameObject().setActive(false);
  vs[1]->gameObject().setActive(false);
  world->runFor(10);
  EXPECT_FALSE(vs[0]->gameObject().activeSelf());
  EXPECT_FALSE(vs[1]->gameObject().activeSelf());
  // Holds only if vehicles() leaves the hidden two out and the spawner does not fill their places:
  // 10 less 2 is 8.
  EXPECT_LE(onRoad().size(), 8u) << "the hidden ones still count";
  world->destroy(*instance);
  // Destroyed objects are freed later than the destroy call, so a frame passes before the search.
  world->frame();
  EXPECT_TRUE(world->findObjectsOfType<TrafficVehicle>(true).empty()) << "none left behind";
}

TEST_F(Traffic, WithoutAnAnchorNothingAppearsAndVehiclesDriveOnWhenItGoes) {
  start(setup("CityLanes", 8, 180, 15), false);
  world->runFor(5);
  EXPECT_TRUE(onRoad().empty());
  GameObject& anchor = world->createObject("Anchor");
  world->runFor(10);
  ASSERT_FALSE(onRoad().empty()) << "found once it is there";
  world->destroy(anchor);
  world->frame();
  std::vector<Vec3> before;
  for (TrafficVehicle* v : onRoad()) before.push_back(v->transform().position());
  world->runFor(5);
  auto vs = onRoad();
  ASSERT_EQ(vs.size(), before.size()) << "none taken away without an anchor";
  int moved = 0;
  // Pairs positions by index, which relies on vehicles() keeping its order while none come or go.
  // One vehicle moving over 1 m is enough, as others may be waiting at red lights.
  for (size_t i = 0; i < vs.size(); ++i)
    moved += distance(vs[i]->transform().position(), before[i]) > 1;
  EXPECT_GT(moved, 0);
  EXPECT_TRUE(noErrors());
}

}  // namespace
}  // namespace motorua
