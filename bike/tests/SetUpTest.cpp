// Creation and start of a bike: levelling, the published name, the local-player handle, and a
// scene that lacks what the bike needs.

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

using BikeSetUp = SoloBike;

// Spawns with pitch 10, yaw 45 and roll 20 and expects the yaw alone to survive.
TEST_F(BikeSetUp, CreationKeepsOnlyTheHeading) {
  auto made = device->manager->spawnTemplate(TemplateRef{"Moto"}, 0, {0, 0.3f, -100},
                                             Quat::euler(10, 45, 20), true);
  ASSERT_TRUE(made.ok());
  Vec3 e = made.value()->transform().eulerAngles();
  // deltaAngle takes the short way round, so a tiny negative pitch that reads back as 359.999
  // still counts as near zero.
  EXPECT_NEAR(deltaAngle(0, e.x), 0, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(deltaAngle(0, e.z), 0, 1e-3);
}

// The expected strings fix a limit of 29 bytes, not characters. Each é takes two bytes in UTF-8,
// so 29 would split the fifteenth and the cut falls back to 28; the four-byte emoji after 28
// letters is dropped whole.
TEST_F(BikeSetUp, TheStoredNameIsPublishedCutOnAWholeCharacter) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    std::string published;
  };
  std::string e16;
  for (int i = 0; i < 16; ++i) e16 += "é";
  // The case with nothing stored must stay first: a name written by one case remains in the
  // preferences for those after it.
  const Case cases[] = {
      {nullptr, "Guest"},
      {"Ana", "Ana"},
      {"abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz012"},
      {e16.c_str(), e16.substr(0, 28)},
      {"abcdefghijklmnopqrstuvwxyz01😀", "abcdefghijklmnopqrstuvwxyz01"},
  };
  // Earlier bikes stay in the world, so each new one is placed 5 further along x, from -95 to -75.
  float x = -100;
  for (const Case& c : cases) {
    if (c.stored) world().prefs().setString("playername", c.stored);
    MotoController& m = spawn({x += 5, 0.3f, -100});
    EXPECT_EQ(m.playerName.value().str(), c.published) << (c.stored ? c.stored : "(none)");
  }
}

TEST_F(BikeSetUp, TheLocalPlayerHandleIsSetAtStartAndReadsUnsetOnceTheBikeIsGone) {
  EXPECT_FALSE(MotoController::Owner(world()));
  MotoController& m = spawn({0, 0.3f, -100});
  EXPECT_EQ(MotoController::Owner(world()).get(), &m);
  EXPECT_EQ(device->camera->target.get(), &m.transform()) << "the chase camera follows it";
  ASSERT_TRUE(m.networkObject()->despawn().ok());
  // The handle is checked a full frame after the despawn, so the test does not require it to clear
  // inside the call.
  world().frame();
  EXPECT_FALSE(MotoController::Owner(world()));
  EXPECT_THROW(*MotoController::Owner(world()), MissingReference);
}

TEST_F(BikeSetUp, AMissingGearHudIsLoggedEveryStepAndNothingCrashes) {
  world().destroy(*world().findWithTag("UI/UIMarcha"));
  // The HUD object is gone before the bike is spawned, so the bike starts without ever finding it.
  world().frame();
  MotoController& m = spawn({0, 0.3f, -100});
  EXPECT_TRUE(world().log().contains("MotoController", LogLevel::Error));
  // The count is taken after the first errors, so only entries added during the ride can satisfy
  // the comparison below.
  size_t errors = world().log().entries().size();
  ride(m, 1, {2});
  EXPECT_GT(world().log().entries().size(), errors) << "the step fails at the gearbox, each time";
  EXPECT_LT(m.GetSpeed(), 0.5f) << "no drive without the gearbox";
  EXPECT_EQ(m.playerName.value().str(), "Guest") << "start ran";
}

TEST_F(BikeSetUp, AMissingRiderIkSkipsTheRestOfTheFrameOnly) {
  // Spawned through the manager because the spawn helper returns with start already run; here the
  // rider's component must go before the first frame.
  auto made = device->manager->spawnTemplate(TemplateRef{"Moto"}, 0, {0, 0.3f, -100},
                                             Quat::identity(), true);
  ASSERT_TRUE(made.ok());
  MotoController& m = *made.value()->getComponent<MotoController>();
  world().destroy(*m.gameObject()
                       .transform()
                       .find("skin")
                       ->gameObject()
                       .getComponent<MotoProceduralIKHandler>());
  world().frame();
  ASSERT_TRUE(speedUpTo(m, 8)) << "the physics step is whole";
  EXPECT_TRUE(world().log().contains("MotoController", LogLevel::Error));
}

}  // namespace
}  // namespace motorua::test
