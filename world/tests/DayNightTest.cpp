// Day and night: the clock runs a day in `realSecondsPerDay` of frame time from its start hour,
// and the climate blends the light and the sky and switches the sun, the moon and the street
// lights with the hour.

#include <gtest/gtest.h>

#include "platform/render/Material.h"
#include "platform/render/RenderWorld.h"
#include "world/SistemaHora/Climate.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

// The clock, its label, a directional light, the sky and the three switched objects.
std::string dayScene(float secondsPerDay, int startHour) {
  return R"(
    {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
      {"name": "Hora", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Relogio", "components": [{"type": "Clock", "realSecondsPerDay": )" +
         std::to_string(secondsPerDay) + R"(, "startHour": )" + std::to_string(startHour) +
         R"(, "hourText": "Hud/Hora"}]},
    {"name": "Luz", "components": [{"type": "Light", "color": [1, 1, 1, 1], "intensity": 1.2}]},
    {"name": "Sol"}, {"name": "Lua"}, {"name": "Luzes"},
    {"name": "Clima", "components": [{"type": "Climate", "clock": "Relogio",
      "directionalLight": "Luz", "dayLightColor": [1, 0.9, 0.8, 1], "dayLightIntensity": 1.2,
      "nightLightColor": [0.2, 0.3, 0.6, 0.5], "nightLightIntensity": 0.2,
      "blendedSkybox": "front/Sky", "Sun": "Sol", "Moon": "Lua", "Luzes": "Luzes"}]})";
}

class DayNight : public ::testing::Test {
 protected:
  ContentDir dir;
  std::unique_ptr<World> world;

  void start(float secondsPerDay, int startHour, double frameDelta = 0.25) {
    world = sceneWorld(dir, "DayNight", dayScene(secondsPerDay, startHour), frameDelta);
    world->frame();
  }
  std::string label() { return object(*world, "Hud/Hora").getComponent<Text>()->text; }
  Light& light() { return *object(*world, "Luz").getComponent<Light>(); }
  float blend() { return world->system<RenderWorld>()->skybox()->getFloat("_Blend"); }
  bool shown(const char* name) { return object(*world, name).activeSelf(); }
  bool night() { return object(*world, "Clima").getComponent<Climate>()->isNight(); }
};

struct ClockCase {
  float secondsPerDay;
  int startHour;
  double elapsed;  // after the first frame, which already ran 0.0625 s
  const char* label;
};

class ClockTable : public DayNight, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTable, ShowsTheHourAfterSoLong) {
  const ClockCase& c = GetParam();
  start(c.secondsPerDay, c.startHour, 0.0625);
  world->runFor(c.elapsed);
  EXPECT_EQ(label(), c.label) << c.elapsed << " s";
}

INSTANTIATE_TEST_SUITE_P(
    DayNight, ClockTable,
    ::testing::Values(ClockCase{840, 6, 0, "06:00"}, ClockCase{840, 6, 35, "07:00"},
                      ClockCase{840, 6, 35 + 25 * 35.0 / 60, "07:25"},
                      ClockCase{840, 6, 420, "18:00"}, ClockCase{840, 6, 840, "06:00"},
                      ClockCase{840, 23, 35, "00:00"}, ClockCase{840, 24, 0, "00:00"},
                      ClockCase{840, -3, 0, "00:00"}, ClockCase{0, 6, 0.4375, "18:00"},
                      ClockCase{-5, 6, 0.9375, "06:00"}));

TEST(ClockMinute, AMinuteThatComputesTo59Point9999ShowsTheNextFullHour) {
  int hour = -1, minute = -1;
  // 06:59.99999: the half-step guard rounds it up rather than showing 06:60.
  Clock::timeOfDay(6.9999999 / 24 * 840, 840, hour, minute);
  EXPECT_EQ(Clock::format(hour, minute), "07:00");
  Clock::timeOfDay(23.99999999 / 24 * 840, 840, hour, minute);
  EXPECT_EQ(Clock::format(hour, minute), "00:00");
}

TEST_F(DayNight, TheCityStartsInDaylightAndTurnsToNightAt18) {
  start(840, 6);
  EXPECT_FALSE(night()) << "no night frame at the start";
  EXPECT_TRUE(shown("Sol"));
  EXPECT_FALSE(shown("Lua"));
  EXPECT_FALSE(shown("Luzes"));
  world->runFor(419.5);
  EXPECT_FALSE(night()) << label();
  world->runFor(0.5);
  EXPECT_EQ(label(), "18:00");
  EXPECT_TRUE(night());
  EXPECT_FALSE(shown("Sol"));
  EXPECT_TRUE(shown("Lua"));
  EXPECT_TRUE(shown("Luzes"));
  world->runFor(420);
  EXPECT_EQ(label(), "06:00");
  EXPECT_FALSE(night());
  EXPECT_TRUE(shown("Sol"));
  EXPECT_FALSE(shown("Luzes"));
}

TEST_F(DayNight, TheBlendsReachTheNightValuesExactlyAfterTwoSecondsOfUnevenFrames) {
  start(24, 15);  // an hour a second: night 3 s on, when the start's blends are over
  while (!night()) world->frame(0.016);
  // The switch's first step ran in its frame: under way, not there.
  EXPECT_LT(light().intensity, 1.2f);
  EXPECT_GT(light().intensity, 0.2f);
  EXPECT_GT(blend(), 0);
  EXPECT_LT(blend(), 1);
  double t = 0;
  for (double dt : {0.05, 0.3, 0.016, 0.2, 0.11}) world->frame(dt), t += dt;
  EXPECT_LT(blend(), 1) << "after " << t << " s";
  for (double dt : {0.3, 0.3, 0.3, 0.3, 0.3}) world->frame(dt), t += dt;
  world->frame(0.016);  // the blend sees it is done after its wait, and lands exactly
  Color c = light().color;
  EXPECT_EQ(c, (Color{0.2f, 0.3f, 0.6f, 0.5f})) << "all four channels";
  EXPECT_EQ(light().intensity, 0.2f);
  EXPECT_EQ(blend(), 1.0f);
}

TEST_F(DayNight, ASecondSwitchRestartsTheLightFromWhereItIsAndTheLastSkyBlendWins) {
  start(840, 12);
  Climate& climate = *object(*world, "Clima").getComponent<Climate>();
  climate.GoNight();
  world->runFor(0.5);  // a quarter of the way: intensity 1.2 -> 0.2 at 0.25 per step
  float partway = light().intensity;
  EXPECT_NEAR(partway, 1.2f - 1.0f * 0.375f, 1e-4f) << "three steps of 0.125 taken";
  climate.GoDay();
  EXPECT_NEAR(light().intensity, partway + (1.2f - partway) * 0.125f, 1e-4f)
      << "from the light's current value";
  world->runFor(2.5);
  EXPECT_EQ(light().intensity, 1.2f);
  EXPECT_EQ(blend(), 0.0f);
  EXPECT_TRUE(shown("Sol"));
}

TEST_F(DayNight, StartingAt23TheFirstUpdateTurnsToNight) {
  start(840, 23);
  EXPECT_TRUE(night());
  world->runFor(2);
  EXPECT_EQ(light().intensity, 0.2f);
  EXPECT_EQ(blend(), 1.0f);
}

}  // namespace
}  // namespace motorua::test
