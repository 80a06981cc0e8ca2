// Handling on the owner's device: the handlebar and its wheelie swing, the lean, the ground ray,
// the rider's move back and lean values, constraints. Most cases pin the bike (kinematic
// bodies) so that the state under test is exactly the one the case sets up.

#include <cmath>

#include "bike/CrashState.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

using Handling = SoloBike;

/// The handlebar's turn about the steering axis, in degrees, -180 ... 180.
float handleAngle(const MotoController& m) {
  float deg = 0;
  Vec3 axis;
  toAngleAxis(m.motoGeometry.handles->transform().localRotation(), deg, axis);
  if (deg > 180) deg -= 360;
  return dot(axis, m.steering.RotationAxis) < 0 ? -deg : deg;
}

TEST_F(Handling, HandlebarFollowsTheSteeringReversedOnAWheelie) {
  MotoController& m = spawn({0, 0.3f, -100}, Quat::identity(), true);
  float full = m.steering.steerAngle.evaluate(0);  // pinned: no speed
  struct Case {
    bool wheelie;
    float steer;
    float angle;
  };
  const Case cases[] = {{false, 1, full},
                        {true, 1, -full},
                        {false, -0.5f, -0.5f * full},
                        {false, 0, 0},
                        {true, 0.25f, -0.25f * full}};
  for (const Case& c : cases) {
    untilStep([&] {
      m.isOnWheelie = c.wheelie;
      setInput(m, {0, c.steer});
    });
    EXPECT_NEAR(handleAngle(m), c.angle, 0.01f) << "wheelie " << c.wheelie << " steer " << c.steer;
  }
  // A trick holding the handlebar: steering leaves it where it is.
  m.disableHandles = true;
  untilStep([&] { setInput(m, {0, 1}); });
  EXPECT_NEAR(handleAngle(m), -0.25f * full, 0.01f);
}

TEST_F(Handling, WheelieSwingOfTheHandlebar) {
  MotoController& m = spawn({0, 0.3f, -100}, Quat::identity(), true);
  auto wheelieFor = [&](double seconds, float steer) {
    double end = world().time() + seconds;
    while (world().time() < end)
      untilStep([&] {
        m.isOnWheelie = true;
        setInput(m, {0, steer});
      });
  };
  // No steering: it swings out to about 34 degrees over a second, to the side of the lean.
  wheelieFor(1.2, 0);
  EXPECT_NEAR(handleAngle(m), 34, 1);
  EXPECT_GE(m.dsMPIKH->leanSidewaysAngle.value(), 0);
  // Steering left leans the rider left: the swing goes the other way.
  wheelieFor(1.0, -1);
  ASSERT_LT(m.dsMPIKH->leanSidewaysAngle.value(), 0);
  EXPECT_NEAR(handleAngle(m), -34, 1);
  // Steering right resets the swing and shows the (reversed) steering.
  wheelieFor(0.1, 0.5f);
  EXPECT_FLOAT_EQ(m.timeRepeat, 0);
  EXPECT_NEAR(handleAngle(m), -0.5f * m.steering.steerAngle.evaluate(0), 0.01f);
  // Half a swing, the wheelie ends, a new one carries on from there.
  wheelieFor(0.5, 0);
  float kept = m.timeRepeat;
  EXPECT_NEAR(kept, 0.5f, 0.05f);
  untilStep([&] {
    m.isOnWheelie = false;
    setInput(m, {0});
  });
  EXPECT_FLOAT_EQ(m.timeRepeat, kept);
  wheelieFor(0.02, 0);
  EXPECT_NEAR(m.timeRepeat, kept + 0.02f, 1e-4);
  // A trick in progress: no swing at all.
  m.Trick1->setActive(true);
  wheelieFor(0.3, 0);
  EXPECT_NEAR(m.timeRepeat, kept + 0.02f, 1e-4);
  EXPECT_NEAR(handleAngle(m), 0, 0.01f);
}

TEST_F(Handling, LeanIsTheCurveValueScaledBySpeedUpToTenMetresPerSecond) {
  MotoController& m = spawn({0, 0.3f, -100});
  // The lean below jumps from none to full in one step, a roll rate no control gives and the
  // crash detection rightly takes for a tumble; it watches the rides, not this.
  m.gameObject().getComponent<CrashState>()->setEnabled(false);
  // At rest the bike stands upright whatever the lean input.
  ride(m, 0.5, {0, 0, 1});
  EXPECT_NEAR(m.turnLeanAmount, 0, 0.5f) << "standing: barely any speed";
  EXPECT_NEAR(deltaAngle(0, m.transform().eulerAngles().z), 0, 1);
  float full = -m.body.leanCurve.evaluate(1);
  ASSERT_TRUE(speedUpTo(m, 5));
  untilStep([&] { setInput(m, {0, 0, 1}); });
  EXPECT_NEAR(m.turnLeanAmount, full * 0.1f * m.GetSpeed(), 1);
  ASSERT_TRUE(speedUpTo(m, 12));
  ride(m, 0.3, {2, 0, 1});
  EXPECT_FLOAT_EQ(m.turnLeanAmount, full) << "full curve value above 10 m/s";
  EXPECT_NEAR(deltaAngle(0, m.transform().eulerAngles().z), full, 4)
      << "the roll is set to the lean every step";
}

TEST_F(Handling, GroundRayDecidesAirTimeAHalfMetreAboveTheGround) {
  struct Case {
    float rootHeight;
    bool airborne;
  };
  const Case cases[] = {{0.3f, false}, {0.45f, false}, {0.55f, true}, {3, true}};
  float x = -100;
  for (const Case& c : cases) {
    MotoController& m = spawn({x += 5, c.rootHeight, -100}, Quat::identity(), true);
    untilStep();
    EXPECT_EQ(m.isAirborne, c.airborne) << "root " << c.rootHeight << " m above the ground";
  }
  // Nothing below at all: the ray misses and the flags keep their values.
  MotoController& off = spawn({300, 3, 300}, Quat::identity(), true);
  untilStep();
  EXPECT_FALSE(off.isAirborne);
  off.isAirborne = true;
  untilStep();
  EXPECT_TRUE(off.isAirborne);
}

TEST_F(Handling, RiderMovesBackOnlyAtTheVeryStartOfAWheelie) {
  MotoController& m = spawn({0, 0.3f, -100}, Quat::identity(), true);
  Vec3 rest = m.riderOriginalLocalPos;
  Vec3 back = rest - Vec3{0, 0, m.rider.wheelieOffsetZ};
  struct Case {
    float pitch;   // degrees, nose up
    float accel;   // raw throttle
    bool applied;  // offsetApplied after the frame
    bool moved;    // target is the moved-back position
  };
  const Case cases[] = {
      {2, 0, false, false},  // no throttle: no move
      {2, 2, true, true},    // the start of a wheelie
      {3, 2, true, false},   // past 3 degrees: back to rest, still applied
      {2, 2, true, false},   // no new move before the pitch has dropped below 1
      {0.5f, 2, false, false}, {2, 2, true, true},
  };
  for (const Case& c : cases) {
    m.transform().setRotation(Quat::euler(-c.pitch, 0, 0));
    setInput(m, {c.accel, 0, 0, true});
    world().frame();
    ASSERT_NEAR(MotoController::pitchOf(m.transform().rotation()), c.pitch, 0.01f);
    EXPECT_EQ(m.offsetApplied, c.applied) << "pitch " << c.pitch << " accel " << c.accel;
    EXPECT_EQ(m.wheelieTargetPos, c.moved ? back : rest) << "pitch " << c.pitch;
  }
  // After every frame the rider eases toward the target.
  Vec3 before = m.rider.riderTransform->localPosition();
  world().frame();
  float k = clamp01(m.rider.wheelieMoveSpeed * float(world().deltaTime()));
  EXPECT_NEAR(m.rider.riderTransform->localPosition().z, before.z + (back.z - before.z) * k, 1e-5);
}

TEST_F(Handling, RiderLeanValuesOfOneFrame) {
  const float dt = 1.0f / 60;
  auto expectFrame = [&](MotoController& m, float steer, float forward, float side) {
    m.dsMPIKH->leanFowardAngle.set(0);
    m.dsMPIKH->leanSidewaysAngle.set(0);
    m.lastLeft = false;
    setInput(m, {0, steer});
    world().frame();
    EXPECT_NEAR(m.dsMPIKH->leanFowardAngle.value(), forward, 1e-3);
    EXPECT_NEAR(m.dsMPIKH->leanSidewaysAngle.value(), side, 1e-3);
  };
  // Not on a wheelie: both passes ease toward the same side lean, 40 x steering.
  MotoController& flat = spawn({0, 0.3f, -100}, Quat::identity(), true);
  float f1 = 5 * dt * (50 * 0.1f), s1 = 2.5f * dt * 20;
  expectFrame(flat, 0.5f, f1 + 5 * dt * (5 - f1), s1 + 2.5f * dt * (20 - s1));
  EXPECT_FALSE(flat.isOnWheelie);
  EXPECT_FALSE(flat.dsMPIKH->isOnWheelie.value());
  // On a wheelie (nose up 40 degrees about the rear axle), steering left.
  Quat up = Quat::euler(-40, 0, 0);
  Vec3 axle{10, 0.3f, -100};
  MotoController& lifted = spawn(axle + up * Vec3{0, 0, 0.7f}, Quat::identity(), true);
  lifted.transform().setRotation(up);
  float w1 = 5 * dt * 50, l1 = 1.5f * dt * 99;
  expectFrame(lifted, -1, w1 + 5 * dt * (50 - w1), l1 + 2.5f * dt * (-40 - l1));
  EXPECT_TRUE(lifted.isOnWheelie);
  EXPECT_TRUE(lifted.dsMPIKH->isOnWheelie.value());
  EXPECT_TRUE(lifted.lastLeft);
  EXPECT_FALSE(lifted.isOnStoppie);
}

TEST_F(Handling, StepsClearTheConstraintsUnlessOnAStoppie) {
  MotoController& m = spawn({0, 0.3f, -100});
  ride(m, 0.5, {0});
  // A balance lock frozen by hand, then a photo-mode freeze and unfreeze: nothing frozen.
  m.TravarGrau();
  EXPECT_EQ(m.rb->constraints(),
            RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  m.FreezeAll(true);
  EXPECT_EQ(m.rb->constraints(), RigidbodyConstraints::FreezeAll);
  m.FreezeAll(false);
  EXPECT_EQ(m.rb->constraints(), RigidbodyConstraints::None);
  // On the owner's copy a freeze lasts until the next step below the stoppie pitch limit.
  m.LiberarGrau();
  m.FreezeAll(true);
  untilStep([&] { setInput(m, {0}); });
  EXPECT_EQ(m.rb->constraints(), RigidbodyConstraints::None);
  EXPECT_FLOAT_EQ(m.rb->angularDrag(), 2);
}

TEST_F(Handling, PassengerShowsOnlyWhenAskedFor) {
  MotoController& m = spawn({0, 0.3f, -100});
  EXPECT_FALSE(m.Carona->activeSelf());
  m.AtivarCarona();
  EXPECT_TRUE(m.Carona->activeSelf());
  m.DesativarCarona();
  EXPECT_FALSE(m.Carona->activeSelf());
}

}  // namespace
}  // namespace motorua::test
