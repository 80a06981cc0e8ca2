// Bodies at and below an object driven from another device: kinematic whatever they are set to,
// their own setting back once that ends, gliding where their transform is moved, and still
// colliding and raising trigger events.

#include <stdexcept>

#include "platform/physics/tests/Assembly.h"
#include "platform/physics/tests/PhysicsFixture.h"

namespace motorua::test {
namespace {

constexpr float dt = 0.02f;

class RemoteDriving : public PhysicsTest {
 protected:
  /// Every body of the assembly, the root first.
  std::vector<Rigidbody*> bodiesOf(Rigidbody& root) {
    return root.gameObject().getComponentsInChildren<Rigidbody>(true);
  }
};

TEST_F(RemoteDriving, BodiesBelowAMarkedObjectHoldStillAndGetTheirOwnSettingBack) {
  floor();
  Rigidbody& bike = addWheeledAssembly(world, {0, 3, 0}, 0.4f);
  // Parts beside the body: one its own code keeps kinematic, one it parks while the body is
  // driven from afar.
  Rigidbody& parked = dynamicBox({2, 3, 0}, {0.2f, 0.2f, 0.2f}, 1, &bike.gameObject());
  parked.setKinematic(true);
  Rigidbody& held = dynamicBox({-2, 3, 0}, {0.2f, 0.2f, 0.2f}, 1, &bike.gameObject());
  std::vector<Rigidbody*> bodies = bodiesOf(bike);
  ASSERT_EQ(bodies.size(), 5u);
  std::vector<Vec3> start;
  for (auto* rb : bodies) start.push_back(rb->position());

  bike.gameObject().setRemotelyDriven(true);
  EXPECT_TRUE(bodies[2]->gameObject().remotelyDriven()) << "inherited by the wheels";
  EXPECT_FALSE(bodies[2]->gameObject().remotelyDrivenSelf());
  held.setKinematic(true);
  bike.addForce({0, 5000, 0});
  steps(50);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_TRUE(bodies[i]->isKinematic()) << i;
    EXPECT_LT(distance(bodies[i]->position(), start[i]), 1e-5f) << "no fall, no drift: " << i;
  }

  bike.gameObject().setRemotelyDriven(false);
  EXPECT_FALSE(bike.isKinematic());
  EXPECT_TRUE(parked.isKinematic()) << "its own choice survives";
  EXPECT_TRUE(held.isKinematic()) << "and so does one made meanwhile";
  EXPECT_FALSE(bodies[1]->isKinematic());
  steps(1);
  // The force given while it was held does not land now: one step of gravity and no more.
  EXPECT_NEAR(bike.velocity().y, -9.81f * dt, 0.05f);
  steps(100);
  EXPECT_LT(bike.position().y, 1.5f) << "dynamic again, it drops onto its wheels";
}

TEST_F(RemoteDriving, BodiesJoiningOrLeavingAMarkedSubtreeFollowTheMark) {
  registerPhysicsTypes(world.types());  // for the copy of a live object
  GameObject& copy = world.createObject("copy");
  copy.setRemotelyDriven(true);
  struct Case {
    const char* how;
    std::function<Rigidbody&()> make;
  };
  const Case cases[] = {
      {"added below it",
       [&]() -> Rigidbody& {
         return dynamicBox({0, 5, 0}, {1, 1, 1}, 1, &copy);
       }},
      {"moved under it",
       [&]() -> Rigidbody& {
         Rigidbody& rb = dynamicBox({3, 5, 0}, {1, 1, 1});
         steps(1);
         rb.transform().setParent(&copy.transform());
         return rb;
       }},
      {"copied into it",
       [&]() -> Rigidbody& {
         Rigidbody& original = dynamicBox({9, 5, 0}, {1, 1, 1});
         GameObject* made = world.instantiate(original.gameObject(), &copy).value();
         world.destroy(original.gameObject());
         Rigidbody* rb = made->getComponent<Rigidbody>();
         if (!rb) throw std::runtime_error("the copy has no body");
         return *rb;
       }},
      {"made active below it",
       [&]() -> Rigidbody& {
         GameObject& hidden = world.createObject("hidden", &copy);
         hidden.setActive(false);
         Rigidbody& rb = dynamicBox({6, 5, 0}, {1, 1, 1}, 1, &hidden);
         hidden.setActive(true);
         return rb;
       }},
  };
  for (const Case& c : cases) {
    Rigidbody& rb = c.make();
    Vec3 at = rb.position();
    EXPECT_TRUE(rb.isKinematic()) << c.how;
    steps(10);
    EXPECT_LT(distance(rb.position(), at), 1e-5f) << c.how;
    // Taken out of the copy it is its own again.
    rb.transform().setParent(nullptr);
    EXPECT_FALSE(rb.isKinematic()) << c.how;
    steps(5);
    EXPECT_LT(rb.position().y, at.y - 0.01f) << c.how;
  }
}

TEST_F(RemoteDriving, AMovedCopyGlidesWithItsSpeedAndPushesWhatItMeets) {
  floor();
  Rigidbody& copy = dynamicBox({0, 0.5f, 0}, {1, 1, 1}, 100);
  copy.gameObject().setRemotelyDriven(true);
  // A part its own code poses on the copy every frame, after the copy has moved.
  Rigidbody& part = dynamicSphere({-0.8f, 0.5f, 0}, 0.2f, 1, &copy.gameObject());
  Rigidbody& crate = dynamicBox({1.6f, 0.5f, 0}, {1, 1, 1}, 1);
  steps(10);
  ASSERT_LT(crate.velocity().length(), 0.05f) << "at rest before the copy arrives";
  const float speed = 3;  // m/s
  float fastestCrate = 0;
  for (int i = 1; i <= 40; ++i) {
    copy.transform().moveTo({speed * dt * float(i), 0.5f, 0}, Quat::identity());
    const float lift = 0.002f * float(i);
    part.transform().setLocalPosition({-0.8f, lift, 0});
    steps(1);
    EXPECT_NEAR(copy.velocity().x, speed, 0.01f) << "step " << i;
    EXPECT_NEAR(part.velocity().x, speed, 0.01f) << "the part moves on with it, step " << i;
    EXPECT_NEAR(part.velocity().y, 0.002f / dt, 0.01f) << "and with its own motion";
    EXPECT_NEAR(part.position().y, 0.5f + lift, 1e-5f);
    EXPECT_NEAR(copy.position().y, 0.5f, 1e-5f) << "held where it is sent";
    fastestCrate = std::max(fastestCrate, crate.velocity().x);
  }
  EXPECT_NEAR(copy.position().x, speed * dt * 40, 1e-4f);
  EXPECT_GT(fastestCrate, 2.5f) << "pushed with the copy's speed";
  EXPECT_GT(crate.position().x, copy.position().x + 0.9f) << "ahead of it, not inside";
  // A jump is a teleport: no speed that would fling what it lands near, nor a part posed on it.
  copy.transform().setPositionAndRotation({-20, 0.5f, 0}, Quat::identity());
  part.transform().setLocalPosition({-0.8f, 0, 0});
  steps(1);
  EXPECT_EQ(copy.velocity(), Vec3::zero());
  EXPECT_EQ(part.velocity(), Vec3::zero());
  EXPECT_NEAR(copy.position().x, -20, 1e-5f);
}

TEST_F(RemoteDriving, ACopyStopsWhatHitsItAndRaisesTriggerEvents) {
  Rigidbody& copy = dynamicBox({0, 5, 0}, {1, 1, 1}, 1);
  copy.gameObject().setRemotelyDriven(true);
  auto& copyEvents = copy.gameObject().addComponent<EventCounter>();
  Rigidbody& ball = dynamicSphere({-3, 5, 0}, 0.25f, 1);
  ball.setUseGravity(false);
  ball.setVelocity({10, 0, 0});
  steps(30);
  EXPECT_EQ(copyEvents.collisionEnter, 1);
  EXPECT_LT(ball.position().x, -0.7f) << "the ball does not pass through";
  EXPECT_LE(ball.velocity().x, 0.01f);
  EXPECT_LT(distance(copy.position(), {0, 5, 0}), 1e-5f) << "and does not move it";

  GameObject& zone = staticBox({10, 5, 0}, {2, 2, 2}, "zone");
  zone.getComponent<BoxCollider>()->setTrigger(true);
  auto& zoneEvents = zone.addComponent<EventCounter>();
  for (int i = 1; i <= 60; ++i) {
    copy.transform().moveTo({0.4f * float(i), 5, 0}, Quat::identity());
    steps(1);
  }
  EXPECT_EQ(zoneEvents.triggerEnter, 1);
  EXPECT_EQ(zoneEvents.triggerExit, 1);
  EXPECT_EQ(copyEvents.triggerEnter, 1);
}

}  // namespace
}  // namespace motorua::test
