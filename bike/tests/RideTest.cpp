// The ride targets of the default bike on the test track: what a player feels, measured in game
// time from the bike's own state.

#include <cmath>

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

using Ride = SoloBike;

float headingOf(const MotoController& m) {
  Vec3 f = m.transform().forward();
  return std::atan2(f.x, f.z) * kRadToDeg;
}

bool onItsWheels(const MotoController& m) {
  float ground = 0.45f;  // a wheel centre above this is off the ground
  return MotoController::tiltOf(m.transform().rotation()) < 35 &&
         m.motoGeometry.fPhysicsWheel->transform().position().y < ground &&
         m.motoGeometry.rPhysicsWheel->transform().position().y < ground;
}

TEST_F(Ride, FullThrottleFromRestReaches15WithinSixSecondsGoingStraight) {
  MotoController& m = spawn({0, 0.3f, -60});
  ride(m, 1, {0});  // settle on the suspension
  Vec3 start = m.transform().position();
  double t0 = world().time();
  double reached = -1;
  ride(m, 6, {2}, [&] {
    if (m.GetSpeed() >= 15) reached = world().time() - t0;
    return reached >= 0;
  });
  ASSERT_GE(reached, 0) << "speed after 6 s: " << m.GetSpeed();
  EXPECT_LE(reached, 6.0);
  Vec3 moved = m.transform().position() - start;
  EXPECT_GT(moved.z, 15);
  EXPECT_LT(std::fabs(moved.x), 0.05f * moved.z) << "it should go straight";
  EXPECT_TRUE(onItsWheels(m));
}

TEST_F(Ride, FullSteeringAtTenMetresPerSecondTurnsNearlyAFullCircleInFiveSeconds) {
  MotoController& m = spawn({80, 0.3f, -120});
  ASSERT_TRUE(speedUpTo(m, 10));
  float turned = 0, last = headingOf(m);
  bool wheelsDown = true;
  double end = world().time() + 5;
  while (world().time() < end) {
    // Throttle only to hold about 10 m/s.
    setInput(m, {m.GetSpeed() < 10 ? 2.0f : 0.0f, 1});
    world().frame();
    float h = headingOf(m);
    turned += deltaAngle(last, h);
    last = h;
    wheelsDown = wheelsDown && onItsWheels(m);
  }
  // What the default tuning gives: 331 degrees to the right. Without the tyres' sideways
  // damping the front slides out (about 225) or the rear does (about 415).
  EXPECT_NEAR(turned, 331, 30) << "full right steering turns right";
  EXPECT_TRUE(wheelsDown);
}

TEST_F(Ride, FullBrakeFromFifteenStopsWithinThirtyMetres) {
  MotoController& m = spawn({-80, 0.3f, -120});
  ASSERT_TRUE(speedUpTo(m, 15));
  Vec3 start = m.transform().position();
  bool stopped = false;
  ride(m, 8, {-2}, [&] {
    stopped = m.transform().inverseTransformDirection(m.rb->velocity()).z <= 0;
    return stopped;
  });
  ASSERT_TRUE(stopped);
  EXPECT_LE(distance(m.transform().position(), start), 30);
}

TEST_F(Ride, WheelieHoldsAndLocksInAutomaticAndTheBrakeReleasesIt) {
  MotoController& m = spawn({0, 0.3f, -120});
  ASSERT_TRUE(speedUpTo(m, 8));
  double t0 = world().time();
  double above30 = -1, holdPitch = -1, lockTilt = -1;
  ride(m, 4, {2, 0, 0, true}, [&] {
    float p = MotoController::pitchOf(m.transform().rotation());
    if (above30 < 0 && p > 30) above30 = world().time() - t0;
    if (holdPitch < 0 && m.manterGrau) holdPitch = p;
    if (lockTilt < 0 && m.dormindoNoGrau)
      lockTilt = MotoController::tiltOf(m.transform().rotation());
    return false;
  });
  ASSERT_GE(above30, 0);
  EXPECT_LE(above30, 2.0);
  // The hold and the lock engage at their angles (read a frame later, so allow a little).
  ASSERT_GE(holdPitch, 0);
  EXPECT_GE(holdPitch, m.wheelie.AngleLimit - 10 - 2);
  ASSERT_GE(lockTilt, 0);
  EXPECT_GE(lockTilt, m.wheelie.anguloTravaGrau - 2);
  // Locked: pitch and roll frozen about the body's own axes, the attitude held.
  EXPECT_TRUE(m.dormindoNoGrau);
  EXPECT_EQ(m.rb->constraints(),
            RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  float held = MotoController::tiltOf(m.transform().rotation());
  EXPECT_GE(held, 60);
  // The hold stays on with the wheelie input released, until the brake.
  ride(m, 0.5, {2});
  EXPECT_TRUE(m.manterGrau);
  EXPECT_TRUE(m.dormindoNoGrau);
  ride(m, 0.1, {-2});
  EXPECT_FALSE(m.manterGrau);
  EXPECT_FALSE(m.dormindoNoGrau);
  ride(m, 3, {-2});
  EXPECT_LT(MotoController::pitchOf(m.transform().rotation()), 20) << "the nose comes down";
}

TEST_F(Ride, NoBalanceLockInManualMode) {
  MotoController& m = spawn({-40, 0.3f, -120});
  device->hud().AlterarTransmissão();
  device->hud().IncreaseGear();  // second gear: a speed cap of 18 m/s
  ASSERT_TRUE(speedUpTo(m, 8));
  bool locked = false, tilted = false;
  ride(m, 3, {2, 0, 0, true}, [&] {
    locked = locked || m.dormindoNoGrau;
    tilted =
        tilted || MotoController::tiltOf(m.transform().rotation()) >= m.wheelie.anguloTravaGrau;
    return false;
  });
  EXPECT_TRUE(tilted) << "the wheelie went past the lock angle";
  EXPECT_FALSE(locked);
}

TEST_F(Ride, StoppieUnderBrakeNeedsItsInputAndAFastRearWheel) {
  struct Case {
    float speed;   // m/s when the brake goes on
    bool input;    // stoppie requested
    bool stoppie;  // on a stoppie within 1.5 s
  };
  // At 6 m/s the rear wheel turns at about 20 rad/s, short of the 30 a stoppie needs.
  const Case cases[] = {{10, true, true}, {10, false, false}, {6, true, false}};
  float x = 0;
  for (const Case& c : cases) {
    MotoController& m = spawn({x += 40, 0.3f, -120});
    ASSERT_TRUE(speedUpTo(m, c.speed));
    double t0 = world().time();
    double onStoppie = -1;
    bool yawOnlyFrozen = false;
    ride(m, 1.5, {-2, 0, 0, false, c.input}, [&] {
      if (m.isOnStoppie && onStoppie < 0) onStoppie = world().time() - t0;
      yawOnlyFrozen = yawOnlyFrozen || m.rb->constraints() == RigidbodyConstraints::FreezeRotationY;
      return false;
    });
    EXPECT_EQ(onStoppie >= 0, c.stoppie) << "at " << c.speed << " m/s, input " << c.input;
    // On a stoppie with the rear wheel spinning, yaw alone is frozen.
    EXPECT_EQ(yawOnlyFrozen, c.stoppie) << "at " << c.speed << " m/s, input " << c.input;
    world().destroy(m.gameObject());
  }
}

TEST_F(Ride, OverTheRampAirborneAndALandingWithoutTunnelling) {
  MotoController& m = spawn({-30, 0.3f, -60});
  bool wasAirborne = false, landed = false, belowGround = false;
  double end = world().time() + 10;
  while (world().time() < end && !landed) {
    setInput(m, {m.transform().position().z < 0 ? 2.0f : 0.0f});
    world().frame();
    float z = m.transform().position().z;
    if (m.isAirborne && z > 4) wasAirborne = true;
    if (wasAirborne && !m.isAirborne) landed = true;
    for (auto* wheel : {&m.motoGeometry.fPhysicsWheel, &m.motoGeometry.rPhysicsWheel})
      if ((*wheel)->transform().position().y < 0.1f) belowGround = true;
  }
  EXPECT_TRUE(wasAirborne) << "airborne after the ramp's top";
  EXPECT_TRUE(landed);
  ride(m, 1, {0});
  for (auto* wheel : {&m.motoGeometry.fPhysicsWheel, &m.motoGeometry.rPhysicsWheel})
    EXPECT_GT((*wheel)->transform().position().y, 0.1f);
  EXPECT_FALSE(belowGround) << "a wheel went through the ground";
  EXPECT_GT(m.transform().position().z, 10) << "carried on past the ramp";
}

}  // namespace
}  // namespace motorua::test
