// 200 bodies dropped into a pile, and the step's allocations.

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>

#include "platform/physics/tests/Assembly.h"
#include "platform/physics/tests/PhysicsFixture.h"
#include "testkit/AllocationCounter.h"

namespace motorua::test {
namespace {

TEST_F(PhysicsTest, TwoHundredBodiesComeToRestInAPile) {
  floor();
  // Walls keep the pile within a 6 m square.
  staticBox({3.25f, 2, 0}, {0.5f, 4, 7});
  staticBox({-3.25f, 2, 0}, {0.5f, 4, 7});
  staticBox({0, 2, 3.25f}, {7, 4, 0.5f});
  staticBox({0, 2, -3.25f}, {7, 4, 0.5f});
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 200; ++i) {
    Vec3 p{float(i % 5) - 2.0f, 1.0f + float(i / 25) * 1.1f, float((i / 5) % 5) - 2.0f};
    p.x += 0.05f * float(i % 3);
    Rigidbody& rb = i % 2 ? dynamicSphere(p, 0.4f, 1 + float(i % 4))
                          : dynamicBox(p, {0.7f, 0.7f, 0.7f}, 1 + float(i % 3));
    rb.transform().setRotation(Quat::euler(float(i * 7 % 90), float(i * 13 % 360), 0));
    // Nothing resists rolling but angular drag: give the balls some, as tyres have.
    if (i % 2) rb.setAngularDrag(1);
    bodies.push_back(&rb);
  }
  world.runFor(30);
  int resting = 0;
  float meanSpeed = 0;
  for (Rigidbody* rb : bodies) {
    Vec3 p = rb->position();
    ASSERT_TRUE(p.isFinite());
    ASSERT_TRUE(rb->velocity().isFinite());
    EXPECT_GT(p.y, 0) << "above the floor";
    EXPECT_LT(p.y, 15);
    EXPECT_LT(std::fabs(p.x), 3.1f);
    EXPECT_LT(std::fabs(p.z), 3.1f);
    // At rest: asleep, or creeping at most: centre and surface (0.4 m out) slower than
    // 15 cm/s (a ball wedged in the pile may still turn slowly).
    if (rb->isSleeping() ||
        (rb->velocity().length() < 0.15f && rb->angularVelocity().length() * 0.4f < 0.15f))
      ++resting;
    meanSpeed += rb->velocity().length() / 200;
  }
  EXPECT_EQ(resting, 200);
  EXPECT_LT(meanSpeed, 0.03f);
  EXPECT_FALSE(world.log().contains("physics:"));
}

std::atomic<long> gBulletAllocations{0};
void* countedBulletAlloc(size_t n) {
  gBulletAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}

TEST(PhysicsAllocations, TheStepAllocatesNothingOnceWarm) {
  btAlignedAllocSetCustom(countedBulletAlloc, std::free);
  {
    WorldOptions o;
    o.frameDelta = 0.02;
    World world(o);
    auto& physics = PhysicsWorld::of(world);
    (void)physics;
    GameObject& ground = world.createObject("floor");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({100, 1, 100});
    GameObject& zone = world.createObject("zone");
    zone.transform().setPosition({0, 0.5f, 0});
    auto& zc = zone.addComponent<BoxCollider>();
    zc.setSize({4, 1, 4});
    zc.setTrigger(true);
    for (int i = 0; i < 4; ++i)
      test::addWheeledAssembly(world, {float(i) * 3 - 4.5f, 0.6f, 0}, 0.25f,
                               Rigidbody::kDefaultMaxAngularVelocity);
    world.runFrames(200);
    long before = allocationCount();
    long bulletBefore = gBulletAllocations.load();
    world.runFrames(100);
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_EQ(gBulletAllocations.load() - bulletBefore, 0);
    // And the assemblies stand on their sprung wheels.
    for (GameObject* bike : world.roots()) {
      if (bike->name() != "bike") continue;
      EXPECT_NEAR(bike->transform().position().y, 0.6f, 0.1f);
      for (auto* w : bike->transform().children()) EXPECT_NEAR(w->position().y, 0.32f, 0.03f);
    }
  }
  btAlignedAllocSetCustom(std::malloc, std::free);
}

}  // namespace
}  // namespace motorua::test
