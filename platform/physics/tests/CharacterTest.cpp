// The character controller: collide and slide, steps, walls, ground.

#include "platform/physics/tests/PhysicsFixture.h"

namespace motorua::test {
namespace {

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
  staticBox({0, 0.35f, 2.5f}, {4, 0.7f, 3}, "ledge");
  CharacterController& cc = walker({0, 0, 0});
  for (int i = 0; i < 40; ++i) cc.move({0, -0.05f, 0.05f});
  EXPECT_NEAR(cc.transform().position().z, 1 - 0.3f, 0.02f);
  EXPECT_NEAR(cc.transform().position().y, 0, 0.02f);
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
  for (int i = 0; i < 30; ++i) {
    cc.move({0, -0.01f, 0.1f});
    steps(1);
  }
  EXPECT_EQ(counter.triggerEnter, 1);
}

}  // namespace
}  // namespace motorua::test
