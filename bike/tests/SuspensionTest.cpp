// The suspension on the owner's device: the sprung joints, what the tick publishes, the fork
// model and the rear spring model. The remote side is in ReplicationTest.

#include <cmath>

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

using Suspension = SoloBike;

// Looks on the bike's root object only and dereferences the result, so the component must be
// there.
MotoSuspensionManager& suspensionOf(MotoController& m) {
  return *m.gameObject().getComponent<MotoSuspensionManager>();
}

// The fork slides along y within a small limit and the swing arm turns about x. Stiffness and
// damping are compared with the manager's own fields, so retuning those does not break the test,
// while the limit and its spring are fixed numbers.
TEST_F(Suspension, StartTurnsForkAndSwingArmIntoSprungJoints) {
  MotoController& m = spawn({0, 0.3f, -100});
  MotoSuspensionManager& s = suspensionOf(m);
  auto& fork = *s.fSuspension->getComponent<ConfigurableJoint>();
  auto& arm = *s.rSuspension->getComponent<ConfigurableJoint>();
  EXPECT_EQ(fork.yMotion, ConfigurableJointMotion::Limited);
  EXPECT_FLOAT_EQ(fork.linearLimit.limit, 0.01f);
  EXPECT_FLOAT_EQ(fork.linearLimitSpring.spring, 10000);
  EXPECT_FLOAT_EQ(fork.linearLimitSpring.damper, 500);
  EXPECT_FLOAT_EQ(fork.yDrive.positionSpring, s.frontSpring);
  EXPECT_FLOAT_EQ(fork.yDrive.positionDamper, s.frontDamper);
  EXPECT_EQ(fork.yDrive.maximumForce, kInfinity);
  EXPECT_FALSE(fork.yDrive.useAcceleration);
  EXPECT_EQ(arm.angularXMotion, ConfigurableJointMotion::Free);
  EXPECT_FLOAT_EQ(arm.angularXDrive.positionSpring, s.rearSpring);
  EXPECT_FLOAT_EQ(arm.angularXDrive.positionDamper, s.rearDamper);
  EXPECT_EQ(arm.angularXDrive.maximumForce, kInfinity);
}

TEST_F(Suspension, SwitchedOffItLocksTheJointsAndLeavesTheModelsAlone) {
  auto made = device->manager->spawnTemplate(TemplateRef{"Moto"}, 0, {0, 0.3f, -100},
                                             Quat::identity(), true);
  ASSERT_TRUE(made.ok());
  MotoController& m = *made.value()->getComponent<MotoController>();
  MotoSuspensionManager& s = suspensionOf(m);
  // Must be set before the first frame, since start is what chooses between locked and sprung
  // joints.
  s.enable = false;
  pin(m);
  world().frame();
  EXPECT_EQ(s.fSuspension->getComponent<ConfigurableJoint>()->yMotion,
            ConfigurableJointMotion::Locked);
  EXPECT_EQ(s.rSuspension->getComponent<ConfigurableJoint>()->angularXMotion,
            ConfigurableJointMotion::Locked);
  Vec3 scale = s.spring->transform().localScale();
  // With the suspension on, an arm at 10 degrees would shorten the spring model by 0.5, so an
  // unchanged scale shows the model code did not run.
  s.rSuspension->transform().setRotation(Quat::euler(10, 0, 0));
  world().runFrames(3);
  EXPECT_EQ(s.spring->transform().localScale(), scale);
}

// Both published values are magnitudes measured from the rest pose: a fork moved by -0.02 gives
// 0.02, and an arm turned by -10 degrees gives 10.
TEST_F(Suspension, TheTickPublishesTheForkDistanceAndTheSwingArmAngle) {
  MotoController& m = spawn({0, 0.3f, -100}, Quat::identity(), true);
  MotoSuspensionManager& s = suspensionOf(m);
  // Six frames span three network ticks, enough for the rest values to be published.
  world().runFrames(6);
  EXPECT_FLOAT_EQ(s.fSuspensionElevation.value(), 0);
  EXPECT_FLOAT_EQ(s.rSuspensionAngle.value(), 0);
  struct Case {
    Vec3 forkOffset;
    float armDegrees;
    float elevation;
    float angle;
  };
  // The tolerance on the angle is 0.01, so publishing 0.1 in the last case would fail; the result
  // has to drop to zero.
  const Case cases[] = {
      {{0, 0.03f, 0}, 10, 0.03f, 10},
      {{0, -0.02f, 0}, -10, 0.02f, 10},  // never negative, whichever way they moved
      {{0, 0, 0}, 0.1f, 0, 0},           // too small a turn to tell from rest
  };
  for (const Case& c : cases) {
    // Each pose is built from the stored rest pose, not the current one, so the cases do not add
    // up.
    s.fSuspension->transform().setLocalPosition(s.fSuspensionInitialPos + c.forkOffset);
    s.rSuspension->transform().setLocalRotation(s.rSuspensionAngleInitialRot *
                                                Quat::euler(c.armDegrees, 0, 0));
    world().runFrames(6);  // a network tick is due every two frames
    EXPECT_NEAR(s.fSuspensionElevation.value(), c.elevation, 1e-5) << c.armDegrees;
    EXPECT_NEAR(s.rSuspensionAngle.value(), c.angle, 0.01f) << c.armDegrees;
  }
}

// Inside the window the y scale is the rest scale minus the angle divided by 20: 10 degrees takes
// off 0.5, and 19.9 takes off 0.995.
TEST_F(Suspension, TheRearSpringShortensWhileTheSwingArmRisesUpToTwentyDegrees) {
  MotoController& m = spawn({0, 0.3f, -100}, Quat::identity(), true);
  MotoSuspensionManager& s = suspensionOf(m);
  float rest = s.initialSpringScale.y;
  struct Case {
    float armX;    // the swing arm's world Euler x, degrees
    float scaleY;  // the spring model's y scale after a frame
  };
  // The order matters, because a case outside the window expects the scale left by the case before
  // it: 0 keeps the 0.5 from 10 degrees, while 20.5 and 350 keep the 0.995. The final 5 gives
  // 0.25, which shows the scale is worked out from rest and not accumulated.
  const Case cases[] = {
      {10, rest - 0.5f},      {0, rest - 0.5f},  // outside the window the scale stays
      {19.9f, rest - 0.995f}, {20.5f, rest - 0.995f}, {350, rest - 0.995f}, {5, rest - 0.25f},
  };
  for (const Case& c : cases) {
    // Sets the world rotation, so the tilt of the bike does not enter the angle under test.
    s.rSuspension->transform().setRotation(Quat::euler(c.armX, 0, 0));
    world().frame();
    EXPECT_NEAR(s.spring->transform().localScale().y, c.scaleY, 1e-4) << "arm at " << c.armX;
    EXPECT_FLOAT_EQ(s.spring->transform().localScale().x, s.initialSpringScale.x);
  }
  // The fork model turns with the handlebar.
  untilStep([&] { setInput(m, {0, 1}); });
  // The fork model is turned in the frame update, so a frame must follow the physics step before
  // the rotations are compared.
  world().frame();
  EXPECT_LT(angle(s.frontSuspensionMesh->transform().rotation(),
                  m.motoGeometry.handles->transform().rotation()),
            0.01f);
}

}  // namespace
}  // namespace motorua::test
