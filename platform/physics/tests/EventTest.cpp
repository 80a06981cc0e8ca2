// Trigger zones, collision events and ignore pairs.

#include <cmath>

#include "platform/physics/tests/PhysicsFixture.h"

namespace motorua::test {
namespace {

// Counts trigger and collision callbacks on both sides of a pair while bodies are moved, switched
// off, destroyed or told to ignore each other. The helpers build a trigger zone and a kinematic
// visitor, each with an EventCounter, and leave pointers to the newest counters in the fixture for
// the tests to read. Counters accumulate, so expectations are totals since the object was made,
// not changes since the last check. Events and movement show up after physics has advanced, so
// tests step or run a frame between a change and its check.
class EventTest : public PhysicsTest {
 protected:
  GameObject& zone(Vec3 pos, Vec3 size) {
    GameObject& z = staticBox(pos, size, "zone");
    z.getComponent<BoxCollider>()->setTrigger(true);
    zoneCounter = &z.addComponent<EventCounter>();
    return z;
  }
  // A kinematic ball placed by hand, with a counter on it.
  Rigidbody& visitor(Vec3 pos) {
    Rigidbody& rb = dynamicSphere(pos, 0.25f);
    // Kinematic, so gravity does not pull it out of the zone between checks.
    rb.setKinematic(true);
    visitorCounter = &rb.gameObject().addComponent<EventCounter>();
    return rb;
  }
  // Not owned: the counters belong to their objects, and another call to zone() or visitor()
  // redirects these pointers.
  EventCounter* zoneCounter = nullptr;
  EventCounter* visitorCounter = nullptr;
};

TEST_F(EventTest, TriggerEnterStayExitOncePerPairAndStep) {
  zone({0, 0, 0}, {2, 2, 2});
  Rigidbody& rb = visitor({0, 0, -5});
  struct Phase {
    float z;
    int steps;
    int enter, stay, exit;  // totals after the phase
  };
  // An enter step adds no stay, and an exit step adds none either. From z = 0 the four further
  // steps give 4 stays, two more at 0.5 give 6, and the step that moves to z = 5 leaves 6 and adds
  // the exit. The last row shows that the same pair can enter again.
  const Phase phases[] = {
      {-5, 3, 0, 0, 0},                     // outside
      {0, 1, 1, 0, 0},                      // in: enter
      {0, 4, 1, 4, 0},                      // still in: one stay per step
      {0.5f, 2, 1, 6, 0}, {5, 1, 1, 6, 1},  // out: exit
      {5, 3, 1, 6, 1},    {0, 1, 2, 6, 1},  // in again
  };
  for (const Phase& p : phases) {
    rb.movePosition({0, 0, p.z});
    steps(p.steps);
    // Both sides must agree, since the zone and the visitor each hear about the same pair.
    for (EventCounter* c : {zoneCounter, visitorCounter}) {
      EXPECT_EQ(c->triggerEnter, p.enter) << "z " << p.z;
      EXPECT_EQ(c->triggerStay, p.stay) << "z " << p.z;
      EXPECT_EQ(c->triggerExit, p.exit) << "z " << p.z;
    }
  }
}

TEST_F(EventTest, TriggerReachesTheOtherCollidersObjectAndItsBody) {
  zone({0, 0, 0}, {2, 2, 2});
  Rigidbody& rb = visitor({0, 0, 0});
  // The child has a collider but no Rigidbody of its own, so its collider belongs to the parent's
  // body. That is why the visitor's counter reaches 2 while the child's stays at 1.
  GameObject& part = world.createObject("part", &rb.gameObject());
  part.transform().setLocalPosition({0, 0.5f, 0});
  part.addComponent<SphereCollider>().setRadius(0.2f);
  auto& partCounter = part.addComponent<EventCounter>();
  steps(1);
  EXPECT_EQ(zoneCounter->triggerEnter, 2);     // one per collider of the body
  EXPECT_EQ(partCounter.triggerEnter, 1);      // its own collider only
  EXPECT_EQ(visitorCounter->triggerEnter, 2);  // the body's object hears both
}

// A body's trigger goes where a transform write puts the body, written on the body's object or
// on an object above it, and the zone meets what it now covers rather than what it left.
TEST_F(EventTest, ATriggerOnABodyFollowsTransformWritesToTheBody) {
  struct Case {
    const char* what;
    bool writeAbove;
    bool kinematic;
  };
  const Case cases[] = {
      {"the body's object, dynamic", false, false},
      {"an object above, dynamic", true, false},
      {"the body's object, kinematic", false, true},
      {"an object above, kinematic", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w(options());
    GameObject& post = w.createObject("post");
    post.transform().setPosition({10, 0, 0});
    post.addComponent<SphereCollider>().setRadius(0.3f);
    GameObject& rig = w.createObject("rig");
    GameObject& carrier = w.createObject("carrier", &rig);
    carrier.addComponent<SphereCollider>().setRadius(0.2f);
    Rigidbody& rb = carrier.addComponent<Rigidbody>();
    // Without this the dynamic cases would fall during the frames, and the zone would drift from
    // the position written.
    rb.setUseGravity(false);
    rb.setKinematic(c.kinematic);
    GameObject& zoneGo = w.createObject("zone", &carrier);
    // The offset puts the zone at z = 1 to 3 at the start, clear of the post at x = 10.
    zoneGo.transform().setLocalPosition({0, 0, 2});
    zoneGo.addComponent<BoxCollider>().setSize({2, 2, 2});
    zoneGo.getComponent<BoxCollider>()->setTrigger(true);
    auto& counter = zoneGo.addComponent<EventCounter>();
    // The carrier sits at the rig's origin, so writing the same position to either transform puts
    // the zone in the same place, and all four cases share their expectations.
    Transform& written = c.writeAbove ? rig.transform() : carrier.transform();
    w.frame();
    EXPECT_EQ(counter.triggerEnter, 0);
    written.setPosition({10, 0, -2});  // the zone, 2 m ahead, now holds the post
    w.frame();
    EXPECT_EQ(counter.triggerEnter, 1);
    // Moves the zone to x = -10, away from the post. The enter total must stay at 1, so leaving
    // raises an exit and no second enter.
    written.setPosition({-10, 0, -2});
    w.frame();
    EXPECT_EQ(counter.triggerExit, 1);
    EXPECT_EQ(counter.triggerEnter, 1);
  }
}

TEST_F(EventTest, DisablingDeactivatingOrDestroyingInsideRaisesExit) {
  enum How { Disable, Deactivate, Destroy, DisableZone };
  // Each round builds its own zone and visitor at the origin and removes both at the end.
  for (How how : {Disable, Deactivate, Destroy, DisableZone}) {
    GameObject& z = zone({0, 0, 0}, {2, 2, 2});
    Rigidbody& rb = visitor({0, 0, 0});
    steps(2);
    ASSERT_EQ(zoneCounter->triggerEnter, 1);
    EventCounter* zc = zoneCounter;
    EventCounter* vc = visitorCounter;
    auto* col = rb.gameObject().getComponent<SphereCollider>();
    switch (how) {
      case Disable:
        col->setEnabled(false);
        break;
      case Deactivate:
        rb.gameObject().setActive(false);
        break;
      case Destroy:
        world.destroy(rb.gameObject());
        break;
      case DisableZone:
        z.getComponent<BoxCollider>()->setEnabled(false);
        break;
    }
    world.frame(0);  // the end of the frame carries out the destroy
    EXPECT_EQ(zc->triggerExit, 1) << how;
    // The destroyed visitor takes its counter with it, so in that case the zone's side alone is
    // read.
    if (how != Destroy) {
      EXPECT_EQ(vc->triggerExit, 1) << how;
    }
    steps(3);
    EXPECT_EQ(zc->triggerExit, 1) << "exit is raised once, " << how;
    if (how == Disable) {
      col->setEnabled(true);
      steps(1);
      EXPECT_EQ(zc->triggerEnter, 2) << "enabling inside enters again";
    }
    world.destroy(z);
    if (how != Destroy) world.destroy(rb.gameObject());
    // Carries out the destroys before the next round builds at the same spot. Leftover objects
    // would overlap the new ones and push the first enter count above 1.
    world.frame(0);
  }
}

TEST_F(EventTest, StaticCollidersDoNotTriggerStaticZones) {
  zone({0, 0, 0}, {2, 2, 2});
  // Lies wholly inside the zone, but neither object is given a Rigidbody, so overlap alone must
  // not raise an enter.
  staticBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
  steps(3);
  EXPECT_EQ(zoneCounter->triggerEnter, 0);
}

TEST_F(EventTest, CollisionsCarryTheImpactVelocity) {
  GameObject& ground = floor();
  auto& groundCounter = ground.addComponent<EventCounter>();
  Rigidbody& rb = dynamicSphere({0, 5, 0}, 0.5f);
  auto& ballCounter = rb.gameObject().addComponent<EventCounter>();
  steps(100);
  EXPECT_EQ(ballCounter.collisionEnter, 1);
  EXPECT_EQ(groundCounter.collisionEnter, 1);
  EXPECT_GT(ballCounter.collisionStay, 10);
  // Fallen 4.5 m: about sqrt(2 g h) = 9.4 m/s; the ground moves up relative to the ball.
  EXPECT_NEAR(ballCounter.firstRelativeVelocity.y, std::sqrt(2 * 9.81f * 4.5f), 0.4f);
  // The sign follows the receiver: it is the other object's velocity minus its own. For the ball
  // that is 0 - (-9.4) = 9.4, for the ground -9.4 - 0 = -9.4.
  EXPECT_NEAR(groundCounter.firstRelativeVelocity.y, -std::sqrt(2 * 9.81f * 4.5f), 0.4f);
  // Throws the resting ball upwards so that contact ends, which must give one exit.
  rb.setVelocity({0, 10, 0});
  steps(5);
  EXPECT_EQ(ballCounter.collisionExit, 1);
}

TEST_F(EventTest, IgnoredPairsSurviveDisableAndEnable) {
  GameObject& ground = floor();
  Rigidbody& rb = dynamicSphere({0, 2, 0}, 0.5f);
  auto& ball = *rb.gameObject().getComponent<SphereCollider>();
  auto& groundCol = *ground.getComponent<BoxCollider>();
  physics.ignoreCollision(ball, groundCol);
  steps(40);
  // A ball that had landed would rest with its centre at its radius, 0.5, so a centre below 0
  // means it passed the surface.
  EXPECT_LT(rb.position().y, 0) << "falls through";
  rb.transform().setPosition({0, 2, 0});
  // Clears the speed gained in the first fall, so the second drop starts from rest.
  rb.setVelocity({});
  ball.setEnabled(false);
  // Steps while the collider is off, so the ignore setting has to outlast simulation without it,
  // not just a quick toggle.
  steps(2);
  ball.setEnabled(true);
  steps(40);
  EXPECT_LT(rb.position().y, 0) << "still ignored after disable and enable";
  EXPECT_TRUE(physics.isCollisionIgnored(ball, groundCol));
  physics.ignoreCollision(ball, groundCol, false);
  rb.transform().setPosition({0, 2, 0});
  rb.setVelocity({});
  steps(60);
  EXPECT_NEAR(rb.position().y, 0.5f, 0.03f) << "lands once the pair collides again";
}

TEST_F(EventTest, AnIgnoredPairStaysIgnoredWhateverIsUndoneElsewhere) {
  GameObject& ground = floor();
  Rigidbody& rb = dynamicSphere({0, 2, 0}, 0.5f);
  auto& ball = *rb.gameObject().getComponent<SphereCollider>();
  auto& groundCol = *ground.getComponent<BoxCollider>();
  // Stands at x = 4.5 to 5.5, out of the ball's path; it serves as a partner for the other pairs.
  auto& wall = *staticBox({5, 1, 0}, {1, 2, 1}).getComponent<BoxCollider>();
  physics.ignoreCollision(ball, groundCol);
  physics.ignoreCollision(ball, wall);
  physics.ignoreCollision(ball, wall, false);
  physics.ignoreCollision(ball, wall, false);       // a pair no longer ignored
  // Ball and ground each take part in an undone pair here, yet their own pair must stay ignored.
  physics.ignoreCollision(groundCol, wall, false);  // a pair never ignored
  steps(40);
  EXPECT_LT(rb.position().y, 0) << "falls through";
  physics.ignoreCollision(ball, groundCol, false);
  rb.transform().setPosition({0, 2, 0});
  rb.setVelocity({});
  steps(60);
  EXPECT_NEAR(rb.position().y, 0.5f, 0.03f) << "lands once the pair collides again";
}

TEST_F(EventTest, IgnoredLayersDoNotCollide) {
  GameObject& ground = floor();
  ground.setLayer(9);
  Rigidbody& rb = dynamicSphere({0, 2, 0}, 0.5f);
  rb.gameObject().setLayer(10);
  physics.ignoreLayerCollision(9, 10);
  // Asked in the opposite order to the call that set it, because the rule holds for the pair of
  // layers whichever comes first.
  EXPECT_TRUE(physics.getIgnoreLayerCollision(10, 9));
  steps(40);
  EXPECT_LT(rb.position().y, 0);
}

TEST_F(EventTest, JointedBodiesDoNotCollideWithEachOther) {
  Rigidbody& a = dynamicBox({0, 5, 0}, {1, 1, 1});
  // The boxes overlap by 0.5 m in z. If they collided, contact would push them apart against the
  // locked joint.
  Rigidbody& b = dynamicBox({0, 5, 0.5f}, {1, 1, 1});  // overlapping
  // With gravity off, any speed left on the first box would come from contact or from the joint,
  // so the near-zero check means something.
  for (Rigidbody* r : {&a, &b}) r->setUseGravity(false);
  auto& j = b.gameObject().addComponent<ConfigurableJoint>();
  j.setConnectedBody(&a);
  j.xMotion = j.yMotion = j.zMotion = ConfigurableJointMotion::Locked;
  steps(20);
  EXPECT_NEAR(distance(a.position(), b.position()), 0.5f, 1e-3f);
  EXPECT_LT(a.velocity().length(), 1e-3f);
}

}  // namespace
}  // namespace motorua::test
