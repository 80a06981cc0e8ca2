// The owner's crash detection on a bare body with the default bike's limits: each limit is
// strict, the speed test takes the change of one frame whatever its length, the turn test
// divides by the frame time.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/net/NetworkManager.h"
#include "platform/physics/Physics.h"
#include "rider/MotoStatus.h"
#include "rider/RiderTypes.h"
#include "testkit/TestKit.h"

namespace motorua::test {
namespace {

struct Limits {
  float angle = 0, impact = 0, rate = 0;
};

/// The crash limits the default bike ships with.
Limits shippedLimits() {
  Result<Json> moto =
      Json::parse(test::readText(std::string(MOTORUA_CONTENT_DIR) + "/templates/Moto.json"));
  const Json* components = moto ? moto->find("components") : nullptr;
  if (components)
    for (const Json& c : components->items()) {
      const Json* type = c.find("type");
      if (!type || *type != Json("MotoStatus")) continue;
      auto number = [&](const char* key) {
        const Json* v = c.find(key);
        return v ? float(v->asNumber()) : 0.f;
      };
      return {number("AngleLimit"), number("impactThreshold"), number("angularThreshold")};
    }
  ADD_FAILURE() << "the default bike has no crash state";
  return {};
}

/// A networked body without gravity carrying those limits, so the test alone sets its speed
/// and rotation.
std::string probe(const Limits& l) {
  return R"({"name": "Probe", "components": [{"type": "NetworkObject"},
    {"type": "Rigidbody", "useGravity": false}, {"type": "MotoStatus", "AngleLimit": )" +
         std::to_string(l.angle) + R"(, "impactThreshold": )" + std::to_string(l.impact) +
         R"(, "angularThreshold": )" + std::to_string(l.rate) + "}]}";
}

/// A case relative to the limits: the pitch below or past the angle limit, the speed change
/// and the turn rate by how far they fall from their thresholds.
struct Case {
  const char* what;
  double frameDelta;
  float pitchPastLimit;  // degrees past AngleLimit (negative: below), held from the start
  float speedPastLimit;  // m/s by which the drop in one frame exceeds impactThreshold
  float ratePastLimit;   // degrees per second by which the turn exceeds angularThreshold,
                         // turned within one frame of 1/60 s
  bool crashes;
};

class Detection : public ::testing::TestWithParam<Case> {};

TEST_P(Detection, LimitsAreStrictAndOnlyTheTurnRateDependsOnTheFrameTime) {
  const Case& c = GetParam();
  const Limits l = shippedLimits();
  ContentDir dir;
  dir.write("templates/Probe.json", probe(l));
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
  float pitch = c.pitchPastLimit == 0 ? 0 : l.angle + c.pitchPastLimit;
  Quat start = Quat::euler(-pitch, 0, 0);
  auto made = manager.spawnTemplate(TemplateRef{"Probe"}, 0, {}, start, false);
  ASSERT_TRUE(made.ok()) << made.error();
  GameObject& probe = *made.value();
  auto& status = *probe.getComponent<MotoStatus>();
  auto& rb = *probe.getComponent<Rigidbody>();
  // Speed and rotation baselines, in steps smaller than the threshold.
  const float cruise = 1.5f * l.impact;
  for (float v : {0.5f * l.impact, l.impact, cruise, cruise}) {
    rb.setVelocity({0, 0, v});
    world.frame();
  }
  if (c.pitchPastLimit <= 0) {
    ASSERT_FALSE(status.dislodged.value()) << "crashed before the test";
    float drop = c.speedPastLimit == 0 ? 0 : l.impact + c.speedPastLimit;
    rb.setVelocity({0, 0, cruise - drop});
    float turn = c.ratePastLimit == 0 ? 0 : (l.rate + c.ratePastLimit) / 60;
    probe.transform().setRotation(Quat::euler(0, turn, 0) * start);
    world.frame();
  }
  EXPECT_EQ(status.dislodged.value(), c.crashes) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Crash, Detection,
    ::testing::Values(Case{"pitched a hundredth below the limit", 1.0 / 60, -0.01f, 0, 0, false},
                      Case{"pitched a hundredth past it", 1.0 / 60, 0.01f, 0, 0, true},
                      Case{"the speed dropping a hundredth less than the threshold", 1.0 / 60, 0,
                           -0.01f, 0, false},
                      Case{"the speed dropping a hundredth more", 1.0 / 60, 0, 0.01f, 0, true},
                      Case{"the same change in a frame twice as long", 1.0 / 30, 0, 0.01f, 0, true},
                      Case{"a change a hundredth short in a long frame", 1.0 / 30, 0, -0.01f, 0,
                           false},
                      Case{"turning just below the rate", 1.0 / 60, 0, 0, -2, false},
                      Case{"turning just above the rate", 1.0 / 60, 0, 0, 2, true},
                      Case{"the same turn in a frame twice as long", 1.0 / 30, 0, 0, 2, false}),
    [](const auto& info) { return std::to_string(info.index); });

// A body held from outside loses its speed without an impact: photo mode freezes the bike, a
// parked bike is kinematic. And a paused frame, of no time, turns at no rate.
TEST(HeldBike, AFrozenOrKinematicBodyOrAPausedFrameIsNoCrash) {
  const Limits l = shippedLimits();
  ContentDir dir;
  dir.write("templates/Probe.json", probe(l));
  WorldOptions o;
  o.contentRoot = dir.path();
  World world(o);
  registerPhysicsTypes(world.types());
  registerNetTypes(world.types());
  registerRiderTypes(world.types());
  auto& manager = world.createObject("Net").addComponent<NetworkManager>();
  manager.setConnectionData("127.0.0.1", 0);
  ASSERT_TRUE(manager.startHost().ok());
  auto made = manager.spawnTemplate(TemplateRef{"Probe"}, 0, {}, Quat::identity(), false);
  ASSERT_TRUE(made.ok()) << made.error();
  GameObject& probe = *made.value();
  auto& status = *probe.getComponent<MotoStatus>();
  auto& rb = *probe.getComponent<Rigidbody>();
  for (float v : {0.5f * l.impact, l.impact, 1.5f * l.impact, 1.5f * l.impact}) {
    rb.setVelocity({0, 0, v});
    world.frame();
  }
  rb.setConstraints(RigidbodyConstraints::FreezeAll);  // stops it dead, faster than an impact
  world.runFrames(3);
  EXPECT_FALSE(status.dislodged.value()) << "frozen";
  rb.setConstraints(RigidbodyConstraints::None);
  world.frame();
  rb.setKinematic(true);
  probe.transform().setRotation(Quat::euler(0, 90, 0));
  world.runFrames(3);
  EXPECT_FALSE(status.dislodged.value()) << "kinematic";
  rb.setKinematic(false);
  world.runFrames(3);
  world.setTimeScale(0);
  probe.transform().setRotation(Quat::euler(0, 45, 0));
  world.frame();
  EXPECT_FALSE(status.dislodged.value()) << "paused";
  world.setTimeScale(1);
  probe.transform().setRotation(Quat::euler(0, 0, 0));
  world.frame();
  EXPECT_TRUE(status.dislodged.value()) << "the same turn in a frame of time";
}

}  // namespace
}  // namespace motorua::test
