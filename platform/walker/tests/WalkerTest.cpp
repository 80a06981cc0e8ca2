// The third-person walker on a small world of boxes: gravity and the ground, what it climbs
// and what stops it, moves relative to the camera, the camera kept out of walls, and clips
// blended by speed.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/walker/ThirdPersonWalker.h"
#include "testkit/Near.h"

namespace motorua::test {
namespace {

// One clip per state, each turning bone "b" about x by its own angle, so the pose tells which
// clips play and how much of each.
constexpr const char* kController = R"({
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "Grounded", "type": "bool", "default": true}],
  "clips": {
    "idle": {"bones": {"b": {"rotation": [[0, 0, 0, 0]]}}},
    "walk": {"bones": {"b": {"rotation": [[0, 30, 0, 0]]}}},
    "run":  {"bones": {"b": {"rotation": [[0, 60, 0, 0]]}}},
    "jump": {"bones": {"b": {"rotation": [[0, 90, 0, 0]]}}}},
  "states": [
    {"name": "Move", "blend": {"parameter": "Speed", "clips": [
      {"clip": "idle", "threshold": 0}, {"clip": "walk", "threshold": 2}, {"clip": "run", "threshold": 5}]}},
    {"name": "Jump", "clip": "jump"}],
  "transitions": [
    {"from": "Move", "to": "Jump", "conditions": [{"parameter": "Grounded", "op": "false"}]},
    {"from": "Jump", "to": "Move", "conditions": [{"parameter": "Grounded", "op": "true"}]}]
})";

class WalkerTest : public ::testing::Test {
 protected:
  World world{WorldOptions{}};  // 1/60 s frames
  Input& input = world.systemOrAdd<Input>();
  ThirdPersonWalker* walker = nullptr;
  WalkerCamera* camera = nullptr;
  Transform* model = nullptr;

  GameObject& box(Vec3 center, Vec3 size, Vec3 euler = {}, const char* name = "box") {
    GameObject& go = world.createObject(name);
    go.transform().setPosition(center);
    go.transform().setEulerAngles(euler);
    go.addComponent<BoxCollider>().setSize(size);
    return go;
  }
  void floor() { box({0, -0.5f, 0}, {100, 1, 100}, {}, "floor"); }

  /// The walker as the content builds it: capsule, model, camera, animator on the model.
  ThirdPersonWalker& spawn(Vec3 feet, bool animated = false) {
    GameObject& root = world.createObject("Walker");
    root.setTag("Animal");
    root.transform().setPosition(feet);
    auto& cc = root.addComponent<CharacterController>();
    cc.setRadius(0.3f);
    cc.setHeight(1.8f);
    cc.setCenter({0, 0.9f, 0});
    cc.setStepOffset(0.35f);
    cc.setSlopeLimit(45);
    GameObject& m = world.createObject("Model", &root);
    model = &m.transform();
    GameObject& cam = world.createObject("Camera", &root);
    camera = &cam.addComponent<WalkerCamera>();
    camera->target = &root.transform();
    walker = &root.addComponent<ThirdPersonWalker>();
    walker->model = model;
    walker->followCamera = camera;
    if (animated) {
      world.createObject("b", &m);
      auto& a = m.addComponent<Animator>();
      auto c = parseController(kController, "walker.json", {});
      EXPECT_TRUE(c.ok()) << c.error();
      a.setController(c.value());
      walker->animator = &a;
    }
    return *walker;
  }
  Vec3 feet() const { return walker->transform().position(); }
  void frames(int n, const std::function<void()>& each = nullptr) {
    for (int i = 0; i < n; ++i) {
      world.frame();
      if (each) each();
    }
  }
  void seconds(double s, const std::function<void()>& each = nullptr) {
    frames(int(std::lround(s * 60)), each);
  }
  float boneX() { return model->find("b")->localRotation().eulerAngles().x; }
};

TEST_F(WalkerTest, FallsUnderGravityLandsAndStandsStill) {
  floor();
  spawn({0, 2, 0});
  // Free fall from rest at 20 m/s^2: 0.9 m in 0.3 s.
  seconds(0.3);
  EXPECT_NEAR(2 - feet().y, 0.9f, 0.01f);
  EXPECT_FALSE(walker->grounded);
  seconds(1);
  EXPECT_TRUE(walker->grounded);
  EXPECT_NEAR(feet().y, 0, 0.02f);
  // Standing on the ground it neither sinks nor bounces.
  float lowest = feet().y, highest = feet().y;
  seconds(2, [&] {
    lowest = std::min(lowest, feet().y);
    highest = std::max(highest, feet().y);
    EXPECT_TRUE(walker->grounded);
  });
  EXPECT_LT(highest - lowest, 0.005f);
}

TEST_F(WalkerTest, JumpsOnlyFromTheGroundToTheHeightItsTakeOffSpeedGives) {
  floor();
  spawn({0, 0, 0});
  seconds(0.5);
  input.keyDown(Key::Space);
  float peak = 0;
  bool leftGround = false;
  seconds(0.2, [&] { peak = std::max(peak, feet().y), leftGround |= !walker->grounded; });
  input.keyUp(Key::Space);
  seconds(1, [&] { peak = std::max(peak, feet().y); });
  EXPECT_TRUE(leftGround);
  // v^2 / 2g = 4.5^2 / 40 m; holding the key does not jump again in the air or on landing.
  EXPECT_NEAR(peak, 0.506f, 0.02f);
  EXPECT_TRUE(walker->grounded);
  EXPECT_NEAR(feet().y, 0, 0.02f);
}

struct Obstacle {
  const char* name;
  Vec3 center, size, euler;
  bool passes;      // the walker gets onto it and along it
  float topY;       // a step: the height of its top
  float slope = 0;  // a ramp: its angle in degrees, rising from z = 2
};

class WalkerObstacles : public WalkerTest, public ::testing::WithParamInterface<Obstacle> {};

// Walking straight ahead for 5 s (10 m at walk speed) toward something that starts 2 m ahead.
TEST_P(WalkerObstacles, ClimbsWhatItCanAndIsStoppedByWhatItCannot) {
  const Obstacle& o = GetParam();
  floor();
  box(o.center, o.size, o.euler, o.name);
  spawn({0, 0, 0});
  world.frame();
  input.keyDown(Key::W);
  seconds(5);
  if (o.passes) {
    EXPECT_GT(feet().z, 7) << "gets up and on";
    // On a ramp the capsule's round bottom touches the slope off its axis, so its lowest
    // point stands r (1 / cos a - 1) above the surface under it.
    float a = o.slope * kDegToRad;
    float y = o.slope > 0 ? (feet().z - 2) * std::tan(a) + 0.3f * (1 / std::cos(a) - 1) : o.topY;
    EXPECT_NEAR(feet().y, y, 0.02f) << "on its surface";
    EXPECT_TRUE(walker->grounded);
  } else {
    EXPECT_LT(feet().z, 2) << "never gets through";
    EXPECT_LT(feet().y, 0.1f) << "nor onto it";
  }
}

// A ramp of `deg` whose top face rises from (0, 0, 2): a box 20 m long turned about x and sunk
// by half its thickness. A step is a box whose front face is at z = 2.
Obstacle ramp(const char* name, float deg, bool passes) {
  float a = deg * kDegToRad, len = 20, th = 0.2f;
  Vec3 c{0, std::sin(a) * len / 2 - std::cos(a) * th / 2,
         2 + std::cos(a) * len / 2 + std::sin(a) * th / 2};
  return {name, c, {4, th, len}, {-deg, 0, 0}, passes, 0, deg};
}

INSTANTIATE_TEST_SUITE_P(
    Walker, WalkerObstacles,
    ::testing::Values(Obstacle{"step_0_3m", {0, 0.15f, 12}, {4, 0.3f, 20}, {}, true, 0.3f},
                      Obstacle{"ledge_0_6m", {0, 0.3f, 12}, {4, 0.6f, 20}, {}, false, 0},
                      Obstacle{"wall", {0, 1.5f, 2.25f}, {6, 3, 0.5f}, {}, false, 0},
                      Obstacle{"thin_wall", {0, 1.5f, 2.02f}, {6, 3, 0.04f}, {}, false, 0},
                      ramp("ramp_20deg", 20, true), ramp("ramp_40deg", 40, true),
                      ramp("ramp_55deg", 55, false)),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkerTest, WalksAndRunsRelativeToTheCameraAndTurnsTheFigureThatWay) {
  floor();
  spawn({0, 0, 0});
  seconds(0.5);
  camera->yaw = 90;  // looking along +x
  input.keyDown(Key::W);
  seconds(1);
  Vec3 v = walker->planarVelocity;
  EXPECT_NEAR(v.x, 2, 0.01f) << "W goes where the camera looks";
  EXPECT_NEAR(v.z, 0, 0.01f);
  EXPECT_NEAR(model->eulerAngles().y, 90, 0.5f) << "the figure faces its way";
  input.keyDown(Key::LeftShift);
  seconds(1);
  EXPECT_NEAR(walker->speed(), 5, 0.01f);
  input.keyUp(Key::W);
  input.keyUp(Key::LeftShift);
  input.keyDown(Key::A);  // left of the view: -z
  seconds(1);
  EXPECT_NEAR(walker->planarVelocity.z, 2, 0.01f) << "left of a view along +x is +z";
  EXPECT_NEAR(model->eulerAngles().y, 0, 0.5f);
  input.keyUp(Key::A);
  seconds(1);
  EXPECT_EQ(walker->speed(), 0) << "stops once nothing is held";
}

TEST_F(WalkerTest, TheCameraComesInFrontOfAWallBehindAndBacksOutOnceItGoes) {
  floor();
  spawn({0, 0, 0});
  camera->pitch = 0;
  seconds(0.5);
  // Level view along +z from 1.5 m up: 4 m back when the way is clear.
  EXPECT_TRUE(near(camera->transform().position(), Vec3{0, 1.5f, -4}, 0.01f));
  GameObject& wall = box({0, 1.5f, -2.1f}, {6, 3, 0.2f}, {}, "wall");  // near face at z = -2
  world.frame();
  float z = camera->transform().position().z;
  EXPECT_NEAR(z, -2 + camera->margin, 0.02f) << "in front of the wall at once";
  seconds(1);
  EXPECT_GT(camera->transform().position().z, -2) << "never behind it";
  wall.setActive(false);
  world.frame();
  float next = camera->transform().position().z;
  EXPECT_LT(next, z) << "backs out";
  EXPECT_GT(next, -4) << "gradually";
  seconds(1);
  EXPECT_NEAR(camera->transform().position().z, -4, 0.01f);
}

TEST_F(WalkerTest, MouseMotionAndTouchDragsOrbitTheCameraWithinItsPitchLimits) {
  floor();
  spawn({0, 0, 0});
  GameObject& canvas = world.createObject("TpcUIMainMOBILE");
  auto& touch = canvas.addComponent<WalkerTouchControls>();
  seconds(0.2);
  input.pointerMove({100, 100});
  world.frame();
  float yaw = camera->yaw;
  input.pointerMove({150, 100});  // 50 px right: 5 "Mouse X" units
  world.frame();
  EXPECT_NEAR(camera->yaw - yaw, 5 * camera->mouseSensitivity, 0.01f);
  yaw = camera->yaw;
  touch.onPointerDown({3, {600, 300}, {}, {600, 300}});
  touch.onPointerDrag({3, {700, 300}, {100, 0}, {600, 300}});
  touch.onPointerDrag({4, {900, 300}, {200, 0}, {600, 300}});  // another finger: not ours
  world.frame();
  EXPECT_NEAR(camera->yaw - yaw, 100 * camera->touchSensitivity, 0.01f);
  touch.onPointerDrag({3, {700, -5000}, {0, -5000}, {600, 300}});
  world.frame();
  EXPECT_EQ(camera->pitch, camera->maxPitch) << "dragging down looks down, only so far";
}

TEST_F(WalkerTest, ClipsFollowTheSpeedAndTheJump) {
  floor();
  spawn({0, 0, 0}, /*animated=*/true);
  seconds(0.5);
  EXPECT_NEAR(boneX(), 0, 0.5f) << "idle";
  input.keyDown(Key::W);
  seconds(1);
  EXPECT_NEAR(boneX(), 30, 0.5f) << "walk at 2 m/s";
  input.keyDown(Key::LeftShift);
  // On the way from 2 to 5 m/s walk and run blend by speed.
  frames(10);
  float s = walker->speed();
  ASSERT_GT(s, 2.5f);
  ASSERT_LT(s, 4.5f);
  EXPECT_NEAR(boneX(), 30 + 30 * (s - 2) / 3, 1.0f);
  seconds(1);
  EXPECT_NEAR(boneX(), 60, 0.5f) << "run at 5 m/s";
  input.keyDown(Key::Space);
  frames(3);
  EXPECT_NEAR(boneX(), 90, 0.5f) << "in the air";
}

}  // namespace
}  // namespace motorua::test
