// Rays.

#include "platform/physics/tests/PhysicsFixture.h"

namespace motorua::test {
namespace {

TEST_F(PhysicsTest, RaysFindTheClosestHitWithinTheirLength) {
  staticBox({0, 0, 10}, {2, 2, 1});
  staticBox({0, 0, 5000}, {2, 2, 1}, "far");
  struct Case {
    Vec3 origin, dir;
    float maxDistance;
    bool hit;
    float distance;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, kInfinity, true, 9.5f},
      {{0, 0, 0}, {0, 0, 2}, 9.4f, false, 0},  // direction need not be unit length
      {{0, 0, 20}, {0, 0, 1}, kInfinity, true, 4979.5f},
      {{0, 0, 20}, {0, 0, 1}, 100, false, 0},
      {{0, 0, 0}, {0, 0, 0}, kInfinity, false, 0},
      {{0, 5, 0}, {0, 0, 1}, kInfinity, false, 0},
  };
  for (const Case& c : cases) {
    auto hit = physics.raycast(c.origin, c.dir, c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.hit) << c.origin.z << " " << c.maxDistance;
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, c.distance, 1e-2f);
    EXPECT_NEAR(hit->point.z, c.origin.z + c.distance, 1e-2f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    EXPECT_FALSE(hit->rigidbody);
  }
}

TEST_F(PhysicsTest, RaysIgnoreTheColliderTheyStartInside) {
  floor();
  Rigidbody& wheel = dynamicSphere({0, 0.3f, 0}, 0.3f);
  wheel.setKinematic(true);
  GameObject& hull = staticBox({0, 1, 0}, {1, 0.5f, 2}, "hull");
  auto down = physics.raycast({0, 0.3f, 0}, {0, -1, 0}, 0.8f);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->collider->gameObject().name(), "floor");
  EXPECT_NEAR(down->distance, 0.3f, 1e-3f);
  auto fromHull = physics.raycast({0, 1, 0}, {0, -1, 0});
  ASSERT_TRUE(fromHull);
  EXPECT_EQ(fromHull->collider->gameObject().name(), "ball");
  EXPECT_EQ(fromHull->rigidbody.get(), &wheel);
  EXPECT_NEAR(fromHull->distance, 0.4f, 1e-3f);
  (void)hull;
}

TEST_F(PhysicsTest, ARayStartingInsideOnePartOfABodyStillHitsItsOtherParts) {
  // One body of two boxes one above the other; the ray starts in the upper one.
  GameObject& body = world.createObject("body");
  body.transform().setPosition({0, 2, 0});
  body.addComponent<BoxCollider>().setSize({1, 1, 1});
  GameObject& lower = world.createObject("lower", &body);
  lower.transform().setLocalPosition({0, -2, 0});
  lower.addComponent<BoxCollider>().setSize({1, 1, 1});
  body.addComponent<Rigidbody>().setKinematic(true);
  floor(-5);
  auto hit = physics.raycast({0, 2, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name(), "lower");
  EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);
}

TEST_F(PhysicsTest, RaysIgnoreTriggersAndMaskedLayers) {
  GameObject& zone = staticBox({0, 0, 3}, {4, 4, 1}, "zone");
  zone.getComponent<BoxCollider>()->setTrigger(true);
  GameObject& hidden = staticBox({0, 0, 6}, {4, 4, 1}, "ignored");
  hidden.setLayer(Layers::IgnoreRaycast);
  GameObject& eight = staticBox({0, 0, 9}, {4, 4, 1}, "eight");
  eight.setLayer(8);
  staticBox({0, 0, 12}, {4, 4, 1}, "back");
  struct Case {
    int mask;
    const char* first;
  };
  for (Case c : {Case{Layers::DefaultRaycastLayers, "eight"},
                 Case{Layers::DefaultRaycastLayers & ~(1 << 8), "back"},
                 Case{Layers::AllLayers, "ignored"}, Case{1 << 8, "eight"}}) {
    auto hit = physics.raycast({0, 0, 0}, {0, 0, 1}, kInfinity, c.mask);
    ASSERT_TRUE(hit) << c.first;
    EXPECT_EQ(hit->collider->gameObject().name(), c.first);
  }
}

TEST_F(PhysicsTest, RaysReportTheChildColliderOfACompoundBody) {
  Rigidbody& rb = dynamicBox({0, 0, 5}, {1, 1, 1});
  rb.setKinematic(true);
  GameObject& side = world.createObject("side", &rb.gameObject());
  side.transform().setLocalPosition({3, 0, 0});
  side.addComponent<SphereCollider>().setRadius(0.5f);
  auto hit = physics.raycast({3, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name(), "side");
  EXPECT_EQ(hit->rigidbody.get(), &rb);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  side.setActive(false);
  EXPECT_FALSE(physics.raycast({3, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, MeshFacesAreHitFromTheFrontOnly) {
  GameObject& ground = world.createObject("mesh");
  // Two triangles of a 10 m square at y = 0, front facing up.
  ground.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}},
                                              {0, 1, 2, 0, 2, 3});
  auto fromAbove = physics.raycast({1, 2, 1}, {0, -1, 0});
  ASSERT_TRUE(fromAbove);
  EXPECT_NEAR(fromAbove->distance, 2, 1e-3f);
  EXPECT_NEAR(fromAbove->normal.y, 1, 1e-3f);
  EXPECT_FALSE(physics.raycast({1, -2, 1}, {0, 1, 0}));
  // Bodies land on it.
  Rigidbody& rb = dynamicBox({0, 2, 0}, {1, 1, 1});
  steps(100);
  EXPECT_NEAR(rb.position().y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace motorua::test
