// The gearbox rules and the gear HUD.

#include "bike/tests/BikeTestKit.h"

namespace motorua::test {
namespace {

TEST(GearBands, AutomaticGearAndRatioBySpeed) {
  struct Case {
    float speed;
    int gears;
    int gear;
    float ratio;
  };
  const Case cases[] = {
      {0, 5, 0, 1},   {4.99f, 5, 0, 1}, {5, 5, 1, 1},         {14.99f, 5, 1, 1},
      {15, 5, 2, 1},  {28, 5, 3, 1},    {40, 5, 4, 1},        {99.99f, 5, 4, 1},
      {100, 5, 5, 1}, {5, 10, 1, 0.5f}, {7.5f, 10, 1, 0.75f}, {10, 10, 1, 1},
      {28, 20, 3, 0}, {250, 10, 10, 1},
  };
  for (const Case& c : cases) {
    int gear = MotoController::automaticGear(c.speed, c.gears);
    EXPECT_EQ(gear, c.gear) << "speed " << c.speed << " gears " << c.gears;
    EXPECT_NEAR(MotoController::automaticGearRatio(c.speed, c.gears, gear), c.ratio, 1e-5)
        << "speed " << c.speed << " gears " << c.gears;
  }
}

}  // namespace
}  // namespace motorua::test
