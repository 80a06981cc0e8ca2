// The rear wheel's drive torque against the gear in effect, on a bike flying level without
// gravity: nothing but that torque changes how fast its wheels turn.

#include <algorithm>
#include <cmath>

#include "bike/CrashState.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

using Drive = SoloBike;

TEST_F(Drive, TheRearWheelIsDrivenInAnyGearButNeitherInGearZeroNorDuringTheShiftPause) {
  struct Case {
    float speed;  // m/s; weightless in the air, the bike stays in that speed band
    int gear;
  };
  const Case cases[] = {{3, 0}, {10, 1}, {20, 2}};
  float x = -30;
  for (const Case& c : cases) {
    MotoController& m = spawn({x += 15, 40, -100});
    // Set going at once, the bike would count the jump of speed as an impact and throw its
    // rider; this watches the drive, not the crash detection.
    m.gameObject().getComponent<CrashState>()->setEnabled(false);
    for (auto* rb : m.gameObject().getComponentsInChildren<Rigidbody>(true)) {
      rb->setUseGravity(false);
      rb->setVelocity(m.transform().forward() * c.speed);
    }
    const float accel = 2;
    // Spin gained by the rear wheel in one step of a full drive torque.
    const float driven = m.engineSettings.torque * accel * float(world().fixedDeltaTime()) /
                         m.rWheelRb->inertiaTensor().x;
    // Spin gained in each step, by the gear in effect in the step before.
    int pauseSteps = 0, drivenSteps = 0;
    float mostWithoutGear = 0, leastDriven = kInfinity, mostDriven = 0;
    float spin = m.deltaAngularVelocity;
    int gearInEffect = m.engineSettings.currentGear;
    for (int step = 0; step < 40; ++step) {
      untilStep([&] { setInput(m, {accel}); });
      float gained = std::fabs(m.deltaAngularVelocity - spin);
      if (gearInEffect == 0) {
        mostWithoutGear = std::max(mostWithoutGear, gained);
        if (m.currGear > 0) ++pauseSteps;
      } else {
        leastDriven = std::min(leastDriven, gained);
        mostDriven = std::max(mostDriven, gained);
        ++drivenSteps;
      }
      spin = m.deltaAngularVelocity;
      gearInEffect = m.engineSettings.currentGear;
    }
    ASSERT_TRUE(m.isAirborne) << c.speed << " m/s: no drive force, no ground";
    EXPECT_EQ(m.currGear, c.gear) << c.speed << " m/s";
    EXPECT_LT(mostWithoutGear, 0.01f * driven) << c.speed << " m/s: gear 0 or a shift pause";
    if (c.gear == 0) {
      EXPECT_EQ(drivenSteps, 0);
    } else {
      EXPECT_GE(pauseSteps, 6) << c.speed << " m/s: the shift pause of 0.15 s";
      EXPECT_GE(drivenSteps, 20) << c.speed << " m/s";
      // Full torque in every gear above 0, not more in higher gears.
      EXPECT_NEAR(leastDriven, driven, 0.1f * driven) << c.speed << " m/s";
      EXPECT_NEAR(mostDriven, driven, 0.1f * driven) << c.speed << " m/s";
    }
    world().destroy(m.gameObject());
  }
}

}  // namespace
}  // namespace motorua::test
