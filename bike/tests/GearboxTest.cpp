// The gearbox: speed bands and ratios, the shift pause, the speedometer, manual gears and the
// gear HUD.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

TEST(GearBands, AutomaticGearAndRatioBySpeed) {
  struct Case {
    float speed;
    int gears;
    int gear;
    float ratio;
  };
  // The lower edge of a speed band already belongs to the higher gear: 4.99 gives gear 0 and 5
  // gives gear 1. In gear 1 of 10 the ratio still climbs with speed, from 0.5 at 5 to 1 at 10,
  // while with five gears it is 1 throughout.
  const Case cases[] = {
      {0, 5, 0, 1},
      {4.99f, 5, 0, 1},
      {5, 5, 1, 1},
      {14.99f, 5, 1, 1},
      {15, 5, 2, 1},
      {28, 5, 3, 1},
      {40, 5, 4, 1},
      {99.99f, 5, 4, 1},
      {100, 5, 5, 1},
      {5, 10, 1, 0.5f},
      {7.5f, 10, 1, 0.75f},
      {10, 10, 1, 1},
      {28, 20, 3, 0},
      {250, 10, 10, 1},
      // No gears at all is not a gearbox: it works as one gear, with finite values.
      {10, 0, 1, 1},
      {120, 0, 1, 1},
      {120, -3, 1, 1},
  };
  for (const Case& c : cases) {
    int gear = MotoController::automaticGear(c.speed, c.gears);
    EXPECT_EQ(gear, c.gear) << "speed " << c.speed << " gears " << c.gears;
    // The ratio is asked for the gear just computed, not the expected one, so a wrong gear can
    // fail both checks.
    EXPECT_NEAR(MotoController::automaticGearRatio(c.speed, c.gears, gear), c.ratio, 1e-5)
        << "speed " << c.speed << " gears " << c.gears;
  }
}

TEST(Speedometer, KilometresPerHourRoundedHalfToEven) {
  struct Case {
    double kmh;
    const char* text;
  };
  // Halves are exact in binary, so these are true ties: 12.5 goes down to 12 and 13.5 up to 14,
  // each to the even neighbour. NaN must give a readable 0.
  const Case cases[] = {{0, "0"},     {0.5, "0"},    {1.5, "2"},    {12.5, "12"},
                        {13.5, "14"}, {12.49, "12"}, {99.7, "100"}, {NAN, "0"}};
  for (const Case& c : cases) EXPECT_EQ(MotoController::speedometerText(c.kmh), c.text) << c.kmh;
}

// ---- the gear HUD on its own ----

class GearHud : public ::testing::Test {
 protected:
  // device has to stay declared before hud: members are initialised in this order, and hud refers
  // to an object in the device's world.
  GameDevice device;
  ManualGearShift& hud = device.hud();
  void SetUp() override { device.world->frame(); }  // the HUD starts
  // True only if all four objects are active, so a false result proves just that one of them is
  // hidden. A test that needs a particular object hidden has to check it by itself.
  bool manualObjectsShown() const {
    return hud.MarcadorImage->activeSelf() && hud.Reduzir->activeSelf() &&
           hud.Aumentar->activeSelf() && hud.MarchaText->activeSelf();
  }
};

TEST_F(GearHud, StartsInFirstAndShiftsWithinItsGears) {
  EXPECT_EQ(hud.MarchaAtual, 1);
  EXPECT_EQ(hud.gearText->text, "1");
  hud.DecreaseGear();
  EXPECT_EQ(hud.MarchaAtual, 1) << "no gear below the first";
  // Four shifts lead from first to fifth; the last two must change nothing.
  for (int i = 0; i < 6; ++i) hud.IncreaseGear();
  EXPECT_EQ(hud.MarchaAtual, 5);
  EXPECT_EQ(hud.gearText->text, "5");
  EXPECT_EQ(hud.GetCurrentGear(), 5);
  hud.DecreaseGear();
  EXPECT_EQ(hud.MarchaAtual, 4);
}

TEST_F(GearHud, ModeSwitchShowsTheManualControlsOnlyInManual) {
  EXPECT_FALSE(hud.TransmissãoManual);
  EXPECT_FALSE(manualObjectsShown());
  hud.AlterarTransmissão();
  EXPECT_TRUE(hud.TransmissãoManual);
  EXPECT_TRUE(manualObjectsShown());
  hud.AlterarTransmissão();
  EXPECT_FALSE(hud.TransmissãoManual);
  EXPECT_FALSE(hud.MarcadorImage->activeSelf());
  EXPECT_FALSE(hud.MarchaText->activeSelf());
}

TEST_F(GearHud, WithoutItsLabelTheManualGearStays) {
  hud.gearText = nullptr;
  hud.IncreaseGear();
  // The index counts from 0 and moves even without a label, while MarchaAtual keeps the gear last
  // shown. Here index 1 stands for second gear, yet MarchaAtual is still 1.
  EXPECT_EQ(hud.currentGearIndex, 1);
  EXPECT_EQ(hud.MarchaAtual, 1);
}

TEST_F(GearHud, AnIndexOutsideTheGearsIsAMissingReferenceNotACrash) {
  World& w = *device.world;
  hud.currentGearIndex = 9;
  // guarded logs the exception as an error instead of letting it out, so the checks below can show
  // that the failed update left both gear and label alone.
  w.guarded("test", &hud, [&] { hud.UpdateGearUI(); });
  EXPECT_EQ(hud.MarchaAtual, 1);
  EXPECT_EQ(hud.gearText->text, "1");
  EXPECT_TRUE(w.log().contains("out of range", LogLevel::Error));
  hud.gears.clear();
  hud.currentGearIndex = 0;
  // Called without guarded, the exception reaches the caller.
  EXPECT_THROW(hud.GetCurrentGear(), MissingReference);
  hud.IncreaseGear();  // nothing to shift to
  EXPECT_EQ(hud.currentGearIndex, 0);
}

// ---- the gearbox on a bike ----

using Gearbox = SoloBike;

TEST_F(Gearbox, CrossingFiveMetresPerSecondShowsGearZeroForTheShiftPause) {
  MotoController& m = spawn({0, 0.3f, -100});
  // Negative times mean "not seen yet"; the callback fills in each one once.
  double zeroFrom = -1, zeroTo = -1;
  float speedFrom = 0, speedTo = 0;
  std::vector<std::pair<double, float>> speeds;  // (time, speed) of every frame
  bool gearZeroThroughout = true;
  ride(m, 4, {2}, [&] {
    speeds.emplace_back(world().time(), m.GetSpeed());
    // The shift starts in the step after the one that found the new gear.
    if (zeroFrom < 0 && m.prevGear == 1) {
      zeroFrom = world().time();
      speedFrom = m.GetSpeed();
    }
    // Every frame between the two moments is sampled, so a gear that flickers back during the
    // pause is caught as well.
    if (zeroFrom >= 0 && zeroTo < 0) {
      if (m.changeGear) {
        zeroTo = world().time();
        speedTo = m.GetSpeed();
      } else {
        gearZeroThroughout = gearZeroThroughout && m.engineSettings.currentGear == 0;
      }
    }
    // Ends the ride as soon as the pause is over, which makes the 4 s a time limit rather than the
    // length of the ride.
    return zeroTo >= 0;
  });
  ASSERT_GE(zeroFrom, 0);
  ASSERT_GE(zeroTo, 0);
  EXPECT_TRUE(gearZeroThroughout);
  // Measured in frames of 1/60 s against steps of 0.02 s.
  EXPECT_NEAR(zeroTo - zeroFrom, 0.15, 0.04);
  // changeGear alone marks the end of the pause, so one more physics step runs before the gear is
  // checked.
  untilStep([&] { setInput(m, {2}); });
  EXPECT_EQ(m.engineSettings.currentGear, 1) << "the gear shows again once the pause is over";
  // Through the pause the drive force keeps pushing as it did in gear 0 just before it.
  auto earlier = std::find_if(speeds.begin(), speeds.end(),
                              [&](auto& s) { return s.first >= zeroFrom - 0.2; });
  ASSERT_NE(earlier, speeds.end());
  // Mean acceleration over roughly the last 0.2 s in gear 0, compared below with the mean over the
  // pause itself.
  double before = (speedFrom - earlier->second) / (zeroFrom - earlier->first);
  double during = (speedTo - speedFrom) / (zeroTo - zeroFrom);
  EXPECT_GT(before, 1) << "m/s^2 in gear 0";
  EXPECT_NEAR(during, before, 0.25 * before) << "m/s^2 through the pause";
}

TEST_F(Gearbox, TheTemplateGearStandsUntilTheFirstShiftHasEnded) {
  MotoController& m = spawn({0, 0.3f, -100});
  m.engineSettings.currentGear = 3;
  // Without throttle the bike stays in the band of gear 0, so no shift begins. changeGear is false
  // here because no shift has ended yet, not because one is under way.
  ride(m, 1, {0});
  EXPECT_EQ(m.engineSettings.currentGear, 3);
  EXPECT_FALSE(m.changeGear);
}

TEST_F(Gearbox, OverlappingShiftPausesEachEndOnTheirOwn) {
  MotoController& m = spawn({0, 0.3f, -100});
  m.GearChange(0.15f);
  EXPECT_FALSE(m.changeGear);
  EXPECT_EQ(m.engineSettings.currentGear, 0);
  ride(m, 0.1, {0});
  m.GearChange(0.15f);  // a second shift 0.1 s into the first pause
  // 0.1 s and 0.07 s make 0.17 s, past the first pause's end at 0.15 s but well before the
  // second's at about 0.25 s.
  ride(m, 0.07, {0});
  EXPECT_TRUE(m.changeGear) << "the first pause ended and says so, though the second runs on";
}

TEST_F(Gearbox, SwitchingToManualWithAnotherGearStartsAPause) {
  MotoController& m = spawn({0, 0.3f, -100});
  ride(m, 0.5, {0});
  ASSERT_EQ(m.prevGear, 0);
  device->hud().AlterarTransmissão();  // manual first gear: 1 against the automatic 0
  untilStep();
  EXPECT_FALSE(m.changeGear);
  EXPECT_EQ(m.engineSettings.currentGear, 0);
  // Longer than the 0.15 s pause, which leaves time for a physics step to put the gear back.
  ride(m, 0.2, {0});
  EXPECT_TRUE(m.changeGear);
  EXPECT_EQ(m.engineSettings.currentGear, 1);
  EXPECT_NEAR(m.engineSettings.gearRatio, 0.2f, 1e-6) << "first of five";
}

TEST_F(Gearbox, ManualFirstGearPushesOnlyBelowItsSpeedCap) {
  MotoController& m = spawn({0, 0.3f, -100});
  device->hud().AlterarTransmissão();
  // First of five gears has the ratio 0.2, and the cap is that share of the top speed.
  float cap = 0.2f * m.engineSettings.topSpeed;
  float top = 0;
  // The callback never stops the ride: all 8 s are needed to show that the speed doesn't creep
  // past the cap later on.
  ride(m, 8, {2}, [&] {
    top = std::max(top, m.GetSpeed());
    return false;
  });
  EXPECT_GT(top, cap - 1) << "it gets up to the cap";
  EXPECT_LT(top, cap + 0.5f) << "and no further";
  // The brake works at any speed.
  float before = m.GetSpeed();
  ride(m, 0.5, {-2});
  EXPECT_LT(m.GetSpeed(), before - 0.5f);
}

/// Backward speed along the bike (m/s, positive when reversing).
float backward(const MotoController& m) {
  // Velocity is taken into the bike's own axes, where forward is +z, so the result holds for any
  // heading.
  return -m.transform().inverseTransformDirection(m.rb->velocity()).z;
}

TEST_F(Gearbox, BelowTheReversingSpeedTheBrakeAlsoPushesBackwards) {
  MotoController& m = spawn({0, 0.3f, -100});
  ride(m, 0.5, {0});
  ASSERT_FLOAT_EQ(m.engineSettings.reversingSpeed, 3);
  // Held from rest, the brake reverses the bike: pushed by brake and reverse push together up
  // to 3 m/s, by the brake alone up to 5 m/s, and by neither once reversing faster than that.
  struct Window {
    float from, to;
    double t0 = -1, t1 = -1;
  };
  // Both windows keep clear of the limits at 3 and 5 m/s, so the pushes acting don't change within
  // either one.
  Window both{0.5f, 2.5f}, brakeOnly{3.5f, 4.5f};
  float top = 0;
  ride(m, 4, {-2}, [&] {
    float v = backward(m);
    for (Window* w : {&both, &brakeOnly}) {
      // Only the first crossing counts; a later dip and return must not move the time.
      if (w->t0 < 0 && v >= w->from) w->t0 = world().time();
      if (w->t1 < 0 && v >= w->to) w->t1 = world().time();
    }
    top = std::max(top, v);
    return false;
  });
  ASSERT_GT(both.t1, both.t0);
  ASSERT_GT(brakeOnly.t1, brakeOnly.t0);
  double aBoth = (both.to - both.from) / (both.t1 - both.t0);
  double aBrake = (brakeOnly.to - brakeOnly.from) / (brakeOnly.t1 - brakeOnly.t0);
  // A ratio is compared because the curve's own strength then cancels out: (0.5 + 2) / 2 = 1.25.
  // Gaining 2 m/s in 0.8 s and then 1 m/s in 0.5 s, for example, gives 2.5 / 2 = 1.25.
  EXPECT_NEAR(aBoth / aBrake, 2.5 / 2.0, 0.12) << "push 0.5 and brake 2 times the curve";
  EXPECT_GT(top, 5);
  EXPECT_LT(top, 5.6f) << "the brake lets go once the bike reverses faster than 5 m/s";
}

TEST_F(Gearbox, ReversingFasterThanFiveOnlyTheReversePushRemains) {
  MotoController& m = spawn({0, 0.3f, -100});
  // Raised above the 5 m/s at which the brake lets go; with the usual 3 the push would end first
  // and no speed would be left where it acts alone.
  m.engineSettings.reversingSpeed = 10;
  ride(m, 0.5, {0});
  float top = 0;
  ride(m, 4, {-2}, [&] {
    top = std::max(top, backward(m));
    return false;
  });
  EXPECT_GT(top, 6.5f) << "the push alone keeps the bike speeding up backwards";
  EXPECT_TRUE(m.isReversing);
}

TEST_F(Gearbox, InTheAirNeitherDriveNorBrakeNorReversePush) {
  float x = -20;
  for (float accel : {2.0f, -2.0f}) {
    // The second bike spawns 10 m beside the first, which is still in the world. Starting at a
    // height of 4 m keeps each one off the ground for the whole 0.4 s.
    MotoController& m = spawn({x += 10, 4, -100});
    ride(m, 0.4, {accel});
    ASSERT_TRUE(m.isAirborne);
    Vec3 v = m.rb->velocity();
    // Only horizontal speed is measured, since the bike is falling and gains vertical speed
    // anyway.
    EXPECT_LT(std::hypot(v.x, v.z), 0.3f) << "accel " << accel;
  }
}

TEST_F(Gearbox, SpeedometerShowsTheSpeedInKilometresPerHour) {
  MotoController& m = spawn({0, 0.3f, -100});
  GameObject& label = world().createObject("Painel");
  m.painel = &label.addComponent<Text>();
  ride(m, 0.5, {0});
  EXPECT_EQ(m.painel->text, "0");
  ride(m, 2, {2});
  int shown = std::stoi(m.painel->text);
  // Rounding alone can put the label 0.5 km/h off; the rest of the tolerance allows for speed
  // gained since it was written.
  EXPECT_NEAR(shown, m.GetSpeed() * 3.6f, 2.5f);
  // Without this, a bike that never moved would pass with 0 against 0.
  EXPECT_GT(shown, 20);
}

TEST_F(Gearbox, NoGearsInTheTemplateIsWarnedAboutAndStillRides) {
  // Spawned directly because the spawn helper also runs the frame that starts the bike, and the
  // gear count has to be 0 before that.
  auto made = device->manager->spawnTemplate(TemplateRef{"Moto"}, 0, {0, 0.3f, -100},
                                             Quat::identity(), true);
  ASSERT_TRUE(made.ok());
  MotoController& m = *made.value()->getComponent<MotoController>();
  m.engineSettings.numOfGears = 0;
  world().frame();
  EXPECT_TRUE(world().log().contains("numOfGears must be at least 1", LogLevel::Warning));
  ride(m, 3, {2});
  EXPECT_GT(m.GetSpeed(), 5);
  EXPECT_TRUE(std::isfinite(m.engineSettings.gearRatio));
  // Manual mode derives the ratio from the HUD's gear, so the missing gear count is tried there
  // too: first gear of one gives 1 / 1.
  device->hud().AlterarTransmissão();
  ride(m, 1, {2});
  EXPECT_TRUE(std::isfinite(m.engineSettings.gearRatio));
  EXPECT_FLOAT_EQ(m.engineSettings.gearRatio, 1) << "first gear of one";
}

}  // namespace
}  // namespace motorua::test
