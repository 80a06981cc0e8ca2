// The tyres' grip: every physics step writes the tuned friction into the materials the wheels'
// spheres touch the ground with.

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

using Grip = SoloBike;

TEST_F(Grip, EveryStepWritesTheTyreFrictionIntoTheWheelsMaterials) {
  MotoController& m = spawn({0, 0.3f, -100}, Quat::identity(), true);
  auto& wf = m.wheelFrictionSettings;
  auto& front = *m.motoGeometry.fPhysicsWheel->getComponent<SphereCollider>();
  auto& rear = *m.motoGeometry.rPhysicsWheel->getComponent<SphereCollider>();
  ASSERT_EQ(front.sharedMaterial(), wf.fPhysicMaterial.material);
  ASSERT_EQ(rear.sharedMaterial(), wf.rPhysicMaterial.material);
  struct Case {
    Vec2 front, rear;  // static, dynamic
  };
  const Case cases[] = {{{0.3f, 0.2f}, {0.7f, 0.5f}}, {{1.2f, 1.1f}, {0.4f, 0.35f}}};
  for (const Case& c : cases) {
    wf.fFriction = c.front;
    wf.rFriction = c.rear;
    untilStep();
    EXPECT_FLOAT_EQ(front.sharedMaterial()->staticFriction, c.front.x);
    EXPECT_FLOAT_EQ(front.sharedMaterial()->dynamicFriction, c.front.y);
    EXPECT_FLOAT_EQ(rear.sharedMaterial()->staticFriction, c.rear.x);
    EXPECT_FLOAT_EQ(rear.sharedMaterial()->dynamicFriction, c.rear.y);
  }
}

}  // namespace
}  // namespace motorua::test
