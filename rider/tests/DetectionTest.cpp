// The owner's crash detection on a bare body: each limit is strict, the speed test takes the
// change of one frame whatever its length, the turn test divides by the frame time.

#include <gtest/gtest.h>

#include <memory>

#include "platform/net/NetworkManager.h"
#include "platform/physics/Physics.h"
#include "rider/MotoStatus.h"
#include "rider/RiderTypes.h"
#include "testkit/TestKit.h"

namespace motorua::test {
namespace {

// A networked body without gravity, so the test alone sets its speed and rotation.
constexpr const char* kProbe = R"({"name": "Probe", "components": [
  {"type": "NetworkObject"},
  {"type": "Rigidbody", "useGravity": false},
  {"type": "MotoStatus", "AngleLimit": 87, "impactThreshold": 7, "angularThreshold": 400}]})";

struct Case {
  const char* what;
  double frameDelta;
  float pitch;       // degrees nose up, held from the start
  float speedAfter;  // m/s after 10 m/s
  float turn;        // degrees turned in the tested frame
  bool crashes;
};

class Detection : public ::testing::TestWithParam<Case> {};

TEST_P(Detection, LimitsAreStrictAndOnlyTheTurnRateDependsOnTheFrameTime) {
  const Case& c = GetParam();
  ContentDir dir;
  dir.write("templates/Probe.json", kProbe);
  WorldOptions o;
  o.contentRoot = dir.path();
  o.frameDelta = c.frameDelta;
  World world(o);
  registerPhysicsTypes(world.types());
  registerNetTypes(world.types());
  registerRiderTypes(world.types());
  auto& manager = world.createObject("Net").addComponent<NetworkManager>();
  manager.setConnectionData("127.0.0.1", 0);
  ASSERT_TRUE(manager.startHost().ok());
  Quat start = Quat::euler(-c.pitch, 0, 0);
  auto made = manager.spawnTemplate(TemplateRef{"Probe"}, 0, {}, start, false);
  ASSERT_TRUE(made.ok()) << made.error();
  GameObject& probe = *made.value();
  auto& status = *probe.getComponent<MotoStatus>();
  auto& rb = *probe.getComponent<Rigidbody>();
  // Speed and rotation baselines, in steps smaller than the threshold.
  for (float v : {5.0f, 10.0f, 10.0f}) {
    rb.setVelocity({0, 0, v});
    world.frame();
  }
  ASSERT_FALSE(status.dislodged.value() && c.pitch <= 87) << "crashed before the test";
  if (c.pitch <= 87) {
    rb.setVelocity({0, 0, c.speedAfter});
    probe.transform().setRotation(Quat::euler(0, c.turn, 0) * start);
    world.frame();
  }
  EXPECT_EQ(status.dislodged.value(), c.crashes) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Crash, Detection,
    ::testing::Values(
        Case{"pitched a hundredth below the limit", 1.0 / 60, 86.99f, 10, 0, false},
        Case{"pitched past the limit", 1.0 / 60, 87.01f, 10, 0, true},
        Case{"slowing by exactly the threshold", 1.0 / 60, 0, 3, 0, false},
        Case{"slowing by more", 1.0 / 60, 0, 2.99f, 0, true},
        Case{"speeding up by more", 1.0 / 60, 0, 17.01f, 0, true},
        Case{"slowing by more in a long frame", 1.0 / 30, 0, 2.99f, 0, true},
        Case{"slowing by a little less in a long frame", 1.0 / 30, 0, 3.01f, 0, false},
        Case{"turning just below the rate", 1.0 / 60, 0, 10, 399.0f / 60, false},
        Case{"turning just above the rate", 1.0 / 60, 0, 10, 401.0f / 60, true},
        Case{"the same turn in a frame twice as long", 1.0 / 30, 0, 10, 401.0f / 60, false},
        Case{"turning above the rate in a long frame", 1.0 / 30, 0, 10, 401.0f / 30, true}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace motorua::test
