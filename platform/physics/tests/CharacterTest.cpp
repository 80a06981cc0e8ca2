// The character controller: collide and slide, steps, walls, ground.

#include "platform/physics/tests/PhysicsFixture.h"

namespace motorua::test {
namespace {

// Drives a 0.3 m radius, 1.8 m high walker through small scenes with repeated small moves, then
// compares where it ended with distances worked out by hand. Moves carry their own downward part
// where ground contact matters, because the controller is expected to add no gravity. The walker's
// centre sits at half its height, so the transform position is the point between the feet and can
// be compared directly with floor and step heights. Where flags are checked they come from the
// last move of a loop, so they describe the settled state rather than the first touch.
class CharacterTest : public PhysicsTest {
 protected:
  CharacterController& walker(Vec3 feet) {
    GameObject& go = world.createObject("walker");
    go.transform().setPosition(feet);
    auto& cc = go.addComponent<CharacterController>();
    cc.setRadius(0.3f);
    cc.setHeight(1.8f);
    cc.setCenter({0, 0.9f, 0});
    cc.setStepOffset(0.4f);
    return cc;
  }
};

TEST_F(CharacterTest, ClimbsAStepLowerThanItsStepOffset) {
  floor();
  // 0.25 m is under the 0.4 m step offset. The 40 moves ask for 2 m in z, so ending beyond 1.9
  // means the climb cost almost no forward travel.
  staticBox({0, 0.125f, 2.5f}, {4, 0.25f, 3}, "step");  // top at 0.25, front face at z = 1
  CharacterController& cc = walker({0, 0, 0});
  for (int i = 0; i < 40; ++i) {
    cc.move({0, -0.05f, 0.05f});
    steps(1);
  }
  Vec3 feet = cc.transform().position();
  EXPECT_GT(feet.z, 1.9f);
  EXPECT_NEAR(feet.y, 0.25f, 0.02f);
  EXPECT_TRUE(cc.isGrounded());
}

TEST_F(CharacterTest, StopsAtAWallAndSlidesAlongIt) {
  floor();
  staticBox({0, 1.5f, 2.1f}, {10, 3, 0.2f}, "wall");  // near face at z = 2
  CharacterController& cc = walker({0, 0, 0});
  std::uint8_t flags = 0;
  // Asks for 3 m in z and 1.2 m in x. The wall takes the z part at 2 - 0.3 = 1.7, while x must
  // arrive in full, which shows that a blocked move keeps its sideways share.
  for (int i = 0; i < 60; ++i) flags = cc.move({0.02f, -0.05f, 0.05f});
  Vec3 feet = cc.transform().position();
  EXPECT_NEAR(feet.z, 2 - 0.3f, 0.02f);
  EXPECT_NEAR(feet.x, 1.2f, 0.05f) << "slides sideways along the wall";
  EXPECT_NEAR(feet.y, 0, 0.02f);
  EXPECT_TRUE(flags & CollisionSides);
  EXPECT_TRUE(flags & CollisionBelow);
}

TEST_F(CharacterTest, DoesNotClimbAStepTallerThanItsStepOffset) {
  floor();
  // The top is at 0.35 + 0.35 = 0.7, above the 0.4 step offset, and the front face is again at z =
  // 1, so the 2 m asked for must end one radius short of it.
  staticBox({0, 0.35f, 2.5f}, {4, 0.7f, 3}, "ledge");
  CharacterController& cc = walker({0, 0, 0});
  for (int i = 0; i < 40; ++i) cc.move({0, -0.05f, 0.05f});
  EXPECT_NEAR(cc.transform().position().z, 1 - 0.3f, 0.02f);
  EXPECT_NEAR(cc.transform().position().y, 0, 0.02f);
}

// Walking into a ramp with gravity-like downward moves: below the slope limit it walks up,
// above it the step height must not carry it up the slope a little every move.
TEST_F(CharacterTest, WalksUpASlopeBelowItsLimitButNotOneAbove) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (Case c : {Case{30, true}, Case{50, false}, Case{65, false}}) {
    SCOPED_TRACE(c.degrees);
    // A world per case keeps the ramps of earlier cases out of the walker's way.
    World w{options()};
    PhysicsWorld::of(w);
    auto add = [&](Vec3 at, Vec3 size, Vec3 euler) {
      GameObject& go = w.createObject("box");
      go.transform().setPosition(at);
      go.transform().setEulerAngles(euler);
      go.addComponent<BoxCollider>().setSize(size);
    };
    add({0, -0.5f, 0}, {200, 1, 200}, {});
    float a = c.degrees * kDegToRad, len = 10, th = 0.2f;
    // The centre is half the length up the slope from (0, 0, 1), then half the thickness down
    // along the surface normal. At 30 degrees that gives y = 2.5 - 0.087 = 2.413 and z = 1 + 4.330
    // + 0.05 = 5.380. The negative x rotation raises the +z end.
    add({0, std::sin(a) * len / 2 - std::cos(a) * th / 2,
         1 + std::cos(a) * len / 2 + std::sin(a) * th / 2},
        {4, th, len}, {-c.degrees, 0, 0});  // its surface rises from (0, 0, 1)
    GameObject& go = w.createObject("walker");
    auto& cc = go.addComponent<CharacterController>();
    cc.setRadius(0.3f);
    cc.setHeight(1.8f);
    cc.setCenter({0, 0.9f, 0});
    cc.setStepOffset(0.4f);
    cc.setSlopeLimit(45);
    // Asks for 6 m in z. With no forward loss, the 30 degree ramp would lift the feet about 5 *
    // 0.577 = 2.9 m, so the 2.0 bound leaves room for some.
    for (int i = 0; i < 120; ++i) cc.move({0, -0.05f, 0.05f});
    Vec3 feet = go.transform().position();
    if (c.climbs) {
      EXPECT_GT(feet.y, 2.0f);
    } else {
      EXPECT_LT(feet.y, 0.05f) << "stays at the foot of the slope";
      EXPECT_LT(feet.z, 1.0f);
    }
  }
}

// The city is triangle meshes: a floor and a wall facing the walker, both one mesh.
TEST_F(CharacterTest, StandsOnAndIsStoppedByATriangleMesh) {
  GameObject& city = world.createObject("city");
  // The winding sets the facing: for 0, 1, 2 the cross product of the first two edges points to
  // +y, and for 4, 7, 6 to -z. Reordering the indices would turn a face away from the walker.
  city.addComponent<MeshCollider>().setMesh({{-10, 0, -10},
                                             {-10, 0, 10},
                                             {10, 0, 10},
                                             {10, 0, -10},  // floor, facing up
                                             {-10, 0, 3},
                                             {10, 0, 3},
                                             {10, 3, 3},
                                             {-10, 3, 3}},  // wall at z = 3, facing -z
                                            {0, 1, 2, 0, 2, 3, 4, 7, 6, 4, 6, 5});
  CharacterController& cc = walker({0, 0.5f, 0});
  // Ten of these moves cover the 0.5 m drop; the rest press against the floor and must not sink
  // in.
  for (int i = 0; i < 20; ++i) cc.move({0, -0.05f, 0});
  EXPECT_NEAR(cc.transform().position().y, 0, 0.01f);
  EXPECT_TRUE(cc.isGrounded());
  std::uint8_t flags = 0;
  for (int i = 0; i < 100; ++i) flags = cc.move({0, -0.05f, 0.05f});
  EXPECT_NEAR(cc.transform().position().z, 3 - 0.3f, 0.02f);
  EXPECT_NEAR(cc.transform().position().y, 0, 0.01f);
  EXPECT_TRUE(flags & CollisionSides);
  EXPECT_TRUE(flags & CollisionBelow);
}

TEST_F(CharacterTest, HasNoGravityOfItsOwnAndIsBlockedAbove) {
  floor();
  staticBox({0, 3.05f, 0}, {4, 0.1f, 4}, "ceiling");  // underside at 3
  CharacterController& cc = walker({0, 0.5f, 0});
  cc.move({0, 0, 0});
  steps(10);
  EXPECT_NEAR(cc.transform().position().y, 0.5f, 1e-5f);
  EXPECT_FALSE(cc.isGrounded());
  std::uint8_t flags = 0;
  // Asks for 1.6 m upwards from 0.5, but the head meets the ceiling when the feet are at 3 - 1.8 =
  // 1.2.
  for (int i = 0; i < 20; ++i) flags = cc.move({0, 0.08f, 0});
  EXPECT_NEAR(cc.transform().position().y, 3 - 1.8f, 0.02f);
  EXPECT_TRUE(flags & CollisionAbove);
}

TEST_F(CharacterTest, EntersTriggerZones) {
  GameObject& z = staticBox({0, 1, 3}, {2, 2, 2}, "zone");
  z.getComponent<BoxCollider>()->setTrigger(true);
  auto& counter = z.addComponent<EventCounter>();
  floor();
  CharacterController& cc = walker({0, 0, 0});
  // The zone spans z = 2 to 4, so the walker's front reaches it near z = 1.7 and the walk ends at
  // its middle, z = 3. Many steps pass inside, yet one enter is expected, and the test adds no
  // Rigidbody to the walker.
  for (int i = 0; i < 30; ++i) {
    cc.move({0, -0.01f, 0.1f});
    steps(1);
  }
  EXPECT_EQ(counter.triggerEnter, 1);
}

}  // namespace
}  // namespace motorua::test
