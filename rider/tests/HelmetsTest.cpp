// Collectible helmets and the police reset on the test ride scene, with the shipped bike.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "bike/MotoController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ui.h"
#include "registry/GameTypes.h"
#include "rider/ColetavelMotoComBotao.h"
#include "rider/Reespawner.h"
#include "rider/tests/CrashKit.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

// Runs the shipped test ride scene headlessly and checks two rider features: helmets collected
// through a button and remembered in a preference file, and the button that resets the bike and
// the police. The fixture owns one preference file per test and one world at a time. A test calls
// start() first, since the accessors look things up in the running world, and calling it again
// plays the part of a restart in which only the file survives. Tests then place the bike, invoke
// the button and run frames before looking at the scene.
class TestRide : public ::testing::Test {
 protected:
  std::filesystem::path prefs;
  std::unique_ptr<World> world;

  TestRide() {
    // Process id plus test name gives each test its own file, so tests run in parallel do not see
    // each other's saved helmets. A leftover from an earlier run is deleted before use.
    prefs = std::filesystem::temp_directory_path() /
            ("motorua-helmets-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    std::filesystem::remove(prefs);
  }
  ~TestRide() override {
    world.reset();
    std::filesystem::remove(prefs);
  }
  /// The scene started anew on this device (its preference store kept), its bike spawned.
  void start() {
    // Assigning the new world alone would build it while the old one still lives; resetting first
    // means the two never share the preference file.
    world.reset();
    WorldOptions o;
    o.prefsPath = prefs.string();
    world = std::make_unique<World>(o);
    registerGameTypes(world->types());
    ASSERT_TRUE(world->loadSceneNow("TestRide"));
    useScriptedAds(*world);
    world->runFrames(3);
    ASSERT_TRUE(bike());
  }
  // Looked up on each call, so it stays right after start() has replaced the world.
  MotoController* bike() const { return MotoController::Owner(*world).get(); }
  GameObject* helmet() const { return world->find("Capacete"); }
  GameObject& button() const { return *world->find("HelmetHud")->findChild("Coletar"); }
  /// Puts the bike at `at` and lets the physics see it there.
  void moveBikeTo(Vec3 at) {
    bike()->transform().setPosition(at);
    world->runFrames(3);
  }
  std::string prefsFile() const {
    std::ifstream in(prefs);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(TestRide, AHelmetWhoseKeyHoldsOneIsGoneAtCreationOtherValuesLeaveIt) {
  for (int stored : {0, 1, 2}) {
    {
      // The inner block destroys this store before start() opens the same file.
      PrefStore store(prefs.string());
      store.setInt("ChaveMoto1", stored);
      ASSERT_TRUE(store.flush().ok());
    }
    start();
    // Only a stored 1 counts as collected: 0 and 2 both leave the helmet in place.
    EXPECT_EQ(helmet() != nullptr, stored != 1) << "stored " << stored;
    if (stored != 1) {
      EXPECT_FALSE(button().activeSelf()) << "the collect button waits hidden";
    }
  }
}

TEST_F(TestRide, DrivingIntoTheHelmetOffersItAndCollectingSavesItForGood) {
  start();
  ASSERT_NE(helmet(), nullptr);
  Vec3 at = helmet()->transform().position();
  // Takes the helmet's x and z but a height of 0.3, so the bike arrives at riding height whatever
  // the helmet's own height.
  moveBikeTo({at.x, 0.3f, at.z});
  ASSERT_TRUE(button().activeSelf());
  EXPECT_TRUE(helmet()->getComponent<ColetavelMotoComBotao>()->podeColetar);
  button().getComponent<Button>()->onClick.invoke(*world, nullptr);
  // Read before another frame runs, so a save put off to a later frame would fail here.
  EXPECT_NE(prefsFile().find("ChaveMoto1"), std::string::npos) << "saved at once";
  world->frame();
  EXPECT_EQ(helmet(), nullptr);
  EXPECT_FALSE(button().activeSelf());
  EXPECT_EQ(button().getComponent<Button>()->onClick.listenerCount(), 0u);
  start();
  EXPECT_EQ(helmet(), nullptr) << "still collected after a restart";
}

// Several helmets may share one collect button: a collected one leaves no listener behind, so
// the next can still be collected.
TEST_F(TestRide, TwoHelmetsOnOneButtonAreCollectedOneAfterTheOther) {
  start();
  GameObject& first = *helmet();
  auto copy = world->instantiate(first);
  ASSERT_TRUE(copy.ok());
  GameObject& second = *copy.value();
  // Kept as a value because the first helmet is gone by the time the bike drives here. The 20
  // units between them let the bike reach one helmet at a time.
  const Vec3 secondAt = first.transform().position() + Vec3{20, 0, 0};
  second.transform().setPosition(secondAt);
  // A key of its own, set before the next frame, lets each helmet be saved separately.
  second.getComponent<ColetavelMotoComBotao>()->chaveID = "ChaveMoto2";
  world->frame();
  Button& shared = *button().getComponent<Button>();
  moveBikeTo({first.transform().position().x, 0.3f, first.transform().position().z});
  shared.onClick.invoke(*world, nullptr);
  world->frame();
  EXPECT_EQ(shared.onClick.listenerCount(), 0u);
  moveBikeTo({secondAt.x, 0.3f, secondAt.z});
  ASSERT_TRUE(button().activeSelf());
  shared.onClick.invoke(*world, nullptr);
  world->frame();
  EXPECT_EQ(world->prefs().getInt("ChaveMoto1"), 1);
  EXPECT_EQ(world->prefs().getInt("ChaveMoto2"), 1);
  EXPECT_EQ(world->find("Capacete"), nullptr) << "both are gone";
  for (auto& e : world->log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

TEST_F(TestRide, ThePoliceResetMovesTheBikeToItsPointAndMakesThePoliceAgain) {
  start();
  Reespawner& reset = *world->find("Reespawner")->getComponent<Reespawner>();
  Vec3 before = bike()->transform().position();
  reset.ResetPosition();
  world->frame();
  EXPECT_LT(distance(bike()->transform().position(), before), 0.5f) << "nothing in the first 5 s";
  // Together with the frame above this passes the 5 s mark, after which the reset has its player
  // and police references.
  world->runFor(5.1);
  ASSERT_EQ(reset.player.get(), &bike()->transform());
  GameObject* oldPolice = reset.police3.get();
  ASSERT_NE(oldPolice, nullptr);
  float yaw = bike()->transform().eulerAngles().y;
  // Slowed on purpose: the later check for a time scale of 1 then proves that the reset restores
  // it.
  world->setTimeScale(0.5);
  // The scene's button reaches it.
  ASSERT_TRUE(world->systemOrAdd<Ui>().click("RespawnHud/PoliceResetButton").ok());
  // No time passes in this frame, so the bike cannot fall before its position is compared to
  // within a millimetre-sized tolerance.
  world->frame(0);
  EXPECT_LT(distance(bike()->transform().position(), Reespawner::kResetPoint), 1e-3f);
  EXPECT_NEAR(bike()->transform().eulerAngles().y, yaw, 0.01f);
  EXPECT_EQ(world->timeScale(), 1);
  world->frame();
  world->frame();
  EXPECT_TRUE(oldPolice == nullptr || reset.police3.get() != oldPolice);
  for (int i = 1; i <= 4; ++i) {
    // Exactly one object per tag shows that the old police went as the new came; two would mean a
    // leftover.
    EXPECT_EQ(world->findAllWithTag("Policias/Policia" + std::to_string(i)).size(), 1u);
    GameObject* start = world->find("PoliceStart" + std::to_string(i));
    GameObject* police = world->findWithTag("Policias/Policia" + std::to_string(i));
    EXPECT_LT(distance(police->transform().position(), start->transform().position()), 1e-3f);
  }
  // The bike lands on the ground at the reset point.
  world->runFor(2);
  EXPECT_NEAR(bike()->transform().position().y, Reespawner::kResetPoint.y, 0.1f);
}

}  // namespace
}  // namespace motorua::test
