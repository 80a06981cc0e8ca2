// The traffic switch, the object traffic gathers around and the traffic bikes' wheelies, with
// the game's own traffic set-up and vehicles.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/traffic/TrafficSpawner.h"
#include "platform/traffic/TrafficVehicle.h"
#include "world/TrafficReference.h"
#include "world/TrafficToggleButton.h"
#include "world/VehicleTricks.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

// Builds small scenes around the game's own traffic objects and drives them as play would: through
// the HUD button, by moving bikes and by setting speeds. The switch tests start a World on a
// preference file, press the button and count the vehicles; a second World on the same file stands
// for a restart. The reference tests use a host session, since which bike is local matters there.
// The wheelie tests queue random draws, then step one traffic bike at a chosen speed and look at
// which model is shown and what its animator plays.
std::string switchScene(const char* prefab = "TrafficSetup") {
  return std::string(R"(
    {"name": "TrafficReference", "components": [{"type": "TrafficReference"}]},
    {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
      {"name": "Trafego", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Hud/Trafego", "component": "TrafficToggleButton",
                                        "method": "OnClickToggle"}]},
        {"type": "TrafficToggleButton", "spawnerPrefab": ")") +
         prefab + R"(", "label": "Hud/Trafego/Label", "checkMark": "Hud/Trafego/Check"}],
       "children": [
        {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
        {"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})";
}

class TrafficSwitch : public ::testing::Test {
 protected:
  // The order of these members matters: prefs is built from dir, and members are destroyed in
  // reverse, so the World goes before the directory it reads from.
  ContentDir dir;
  std::string prefs = (dir.root / "prefs.json").string();
  std::unique_ptr<World> world;

  // May be called again in one test: the directory and the preference file stay the same, so the
  // new World finds what the last one stored.
  void start(const char* prefab = "TrafficSetup") {
    world = sceneWorld(dir, "TrafficSwitch", switchScene(prefab), 1.0 / 60, prefs);
    world->frame();
  }
  // Writes the file through a store of its own, so it has to come before start(), while no World
  // is using it.
  void store(int value) {
    PrefStore p(prefs);
    p.setInt("trafficOn", value);
    ASSERT_TRUE(p.flush());
  }
  TrafficToggleButton& toggle() {
    return *object(*world, "Hud/Trafego").getComponent<TrafficToggleButton>();
  }
  // Goes through the button's bound calls instead of calling the component, so the scene's onClick
  // wiring is tested as well. The frame afterwards lets removed objects go before anything is
  // counted.
  void press() {
    Button& b = *object(*world, "Hud/Trafego").getComponent<Button>();
    b.onClick.invoke(*world, &b);
    world->frame();
  }
  bool checked() { return object(*world, "Hud/Trafego/Check").activeSelf(); }
  /// Every traffic vehicle in the World, shown or hidden.
  size_t vehiclesMade() { return world->findObjectsOfType<TrafficVehicle>(true).size(); }
  size_t vehiclesShown() { return world->findAllWithTag("TrafficVehicle").size(); }
};

struct StoredCase {
  int stored;  // -1: nothing stored
  bool on;
};

// TrafficSwitch is already a gtest fixture, so only the parameter interface is added. That way the
// plain tests and the table share one set of helpers.
class StoredTable : public TrafficSwitch, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredTable, TheStoredChoiceDecidesTheStartAndEachPressFlipsIt) {
  // With -1 the key is left out altogether, which is a different case from a stored 0: nothing
  // stored starts with traffic on.
  if (GetParam().stored >= 0) store(GetParam().stored);
  start();
  bool on = GetParam().on;
  EXPECT_EQ(toggle().trafficOn(), on);
  EXPECT_EQ(toggle().spawnerInstance() != nullptr, on);
  EXPECT_EQ(checked(), on);
  EXPECT_EQ(object(*world, "Hud/Trafego/Label").getComponent<Text>()->text, "Tráfego");
  press();
  EXPECT_EQ(toggle().trafficOn(), !on);
  EXPECT_EQ(checked(), !on);
  // The fallback of -1 is neither choice, so a press that stored nothing would fail here. From a
  // stored 2, which counts as off, the press stores 1.
  EXPECT_EQ(world->prefs().getInt("trafficOn", -1), on ? 0 : 1) << "only 1 means on";
}

INSTANTIATE_TEST_SUITE_P(TrafficSwitch, StoredTable,
                         ::testing::Values(StoredCase{-1, true}, StoredCase{1, true},
                                           StoredCase{0, false}, StoredCase{2, false}));

TEST_F(TrafficSwitch, TheChoiceSurvivesARestart) {
  start();
  press();  // off
  // Ends the first World before the next is made. Assigning over it would build the new World
  // while the old one was still alive.
  world.reset();
  start();
  EXPECT_FALSE(toggle().trafficOn());
  EXPECT_EQ(toggle().spawnerInstance(), nullptr);
  EXPECT_EQ(vehiclesMade(), 0u);
}

TEST_F(TrafficSwitch, SwitchingSpawnsAndRemovesEveryVehicleAndLeavesNoneBehind) {
  start();
  // Repeated rounds show that a spawner made by a later press fills the streets as well as the
  // first one did.
  for (int round = 0; round < 3; ++round) {
    world->runFor(10);
    EXPECT_GT(vehiclesShown(), 8u) << "round " << round;
    press();  // off
    // Hidden vehicles count here too, so vehicles merely deactivated for reuse would fail. They
    // have just the one frame inside press() to be gone.
    EXPECT_EQ(vehiclesMade(), 0u) << "round " << round << ": none hidden and kept";
    press();  // on again
  }
}

TEST_F(TrafficSwitch, WithoutASetUpTheSwitchWarnsOnEverySwitchOnAndStillShowsOn) {
  start("");
  // Starting with traffic on counts as a switch-on, hence one warning already. Of the two presses
  // below, the first switches off without a word and the second adds the next warning.
  EXPECT_EQ(world->log().count("Traffic: spawnerPrefab não setado."), 1u);
  EXPECT_TRUE(checked());
  press();
  press();
  EXPECT_EQ(world->log().count("Traffic: spawnerPrefab não setado."), 2u);
  EXPECT_TRUE(toggle().trafficOn());
  EXPECT_TRUE(checked());
}

// ---- the object traffic gathers around ----

class Reference : public CitySession {
 protected:
  Reference() : CitySession("FlatTest") {}
  GameObject& reference() { return object(*host->world, "TrafficReference"); }
  void SetUp() override {
    // Replaces the plain "FlatTest" scene the constructor wrote, so it must come before the host
    // starts and loads it.
    content.write("scenes/FlatTest.json",
                  worldScene("FlatTest", R"({"name": "TrafficReference", "position": [3, 0, 0],
                    "components": [{"type": "TrafficReference"}]})"));
    startHost();
  }
};

TEST_F(Reference, FollowsTheLocalBikeNotTheFirstOneTaggedMoto) {
  startClient();
  // Spawned before the local bike on purpose: a lookup that took the first bike with the tag would
  // pick this one.
  GameObject& other = spawnPinned(1, {50, 0.3f, 0});  // another player's bike, first in line
  GameObject& local = spawnPinned(0, {0, 0.3f, 0});
  pump(2);
  EXPECT_EQ(reference().getComponent<TrafficReference>()->Moto(), &local.transform());
  place(local, {0, 0.3f, 40});
  place(other, {90, 0.3f, 0});
  pump(2);
  // The reference began 3 m to the side of the bike's x = 0. The bike went to z = 40, so the
  // reference is due at (3, 0, 40); the other bike's move to x = 90 must not show.
  EXPECT_TRUE(near(reference().transform().position(), {3, 0, 40}, 0.01f))
      << "keeps the place it had beside the bike";
}

TEST_F(Reference, OutlivesItsBikeAndTakesTheNextLocalOne) {
  GameObject& first = spawnPinned(0, {0, 0.3f, 0});
  // Moves the reference to z = 20 first, so that staying where the bike left it can be told from
  // falling back to its starting place.
  place(first, {0, 0.3f, 20});
  pump(2);
  host->world->destroy(first);
  pump(3);
  // An object parented to the bike would be destroyed along with it, so the reference has to
  // follow without becoming its child. The ASSERT stops the test before a destroyed object is
  // used.
  ASSERT_FALSE(reference().isDestroyed()) << "not taken down with the bike";
  EXPECT_TRUE(near(reference().transform().position(), {3, 0, 20}, 0.01f));
  GameObject& second = spawnPinned(0, {-30, 0.3f, 0});
  pump(2);
  EXPECT_EQ(reference().getComponent<TrafficReference>()->Moto(), &second.transform());
}

// ---- traffic bikes' wheelies ----

class Wheelies : public ::testing::Test {
 protected:
  ContentDir dir;
  std::unique_ptr<World> world;
  GameObject* moto = nullptr;

  void SetUp() override {
    // One physics step per frame.
    world = sceneWorld(dir, "Wheelies", R"({"name": "TrafficMoto", "template": "TrafficMoto",
                                            "position": [0, 50, 0]})",
                       0.02);
    moto = &object(*world, "TrafficMoto");
    world->frame();
  }
  VehicleTricks& tricks() { return *moto->getComponent<VehicleTricks>(); }
  // Speeds are given in km/h and the body takes m/s: 45 km/h is 12.5 m/s.
  void at(float kmh) { moto->getComponent<Rigidbody>()->setVelocity({0, 0, kmh / 3.6f}); }
  /// Runs at `kmh` until the next draw has been taken.
  void untilDraw(float kmh) {
    at(kmh);
    // The division counts the frames of one draw interval at 0.02 s each. The two extra frames
    // make up for the cast rounding down and give the bike a step after the draw.
    int n = static_cast<int>(VehicleTricks::kDrawSeconds / 0.02) + 2;
    for (int i = 0; i < n; ++i) world->frame();
  }
  bool trick() { return object(*world, "TrafficMoto/MotoTricks").activeSelf(); }
  // The normal look is two objects, and both must be shown: a restore that brought back the body
  // without its wheels would not pass.
  bool normal() {
    return object(*world, "TrafficMoto/MotoMain").activeSelf() &&
           object(*world, "TrafficMoto/Wheels").activeSelf();
  }
  std::string state() {
    return object(*world, "TrafficMoto/MotoTricks").getComponent<Animator>()->currentState();
  }
};

TEST_F(Wheelies, AnArmedBikePopsAtTheFirstStepAbove45AndComesDownBelow15) {
  EXPECT_FALSE(trick());
  Random::of(*world).queue({0.3});  // draws 1 of 0 ... 3
  // 40 km/h is under the 45 needed to pop, so the draw can be seen arming the bike on its own.
  untilDraw(40);
  EXPECT_TRUE(tricks().GoWheelieBool) << "armed, waiting for speed";
  EXPECT_FALSE(trick());
  at(46);
  world->frame();
  EXPECT_TRUE(trick());
  EXPECT_FALSE(normal());
  EXPECT_EQ(state(), "Wheelie");
  // Popping uses up the armed flag, so another wheelie needs a new draw of 1.
  EXPECT_FALSE(tricks().GoWheelieBool);
  world->runFor(1);
  at(10);
  world->frame();
  EXPECT_EQ(state(), "Idle") << "\"OutWheelie\" at once";
  EXPECT_TRUE(trick()) << "the trick model stays a second";
  // With the frame above, 0.92 s have passed since the bike slowed down, just short of the second.
  // The 0.2 s that follow make it 1.12 s, and the normal model is back.
  world->runFor(0.9);
  EXPECT_TRUE(trick());
  world->runFor(0.2);
  EXPECT_FALSE(trick());
  EXPECT_TRUE(normal());
}

TEST_F(Wheelies, ADrawOtherThanOneDisarmsAndEndsTheWheelie) {
  // One value for each draw: 0.3 gives 1 and arms the bike, then 0.0 gives 0 and disarms it.
  Random::of(*world).queue({0.3, 0.0});
  untilDraw(40);
  ASSERT_TRUE(tricks().GoWheelieBool);
  // Still below 45 km/h, so the bike cannot spend its first draw on a wheelie before the second
  // one arrives.
  untilDraw(40);
  EXPECT_EQ(tricks().NumberToRandomizeWheelie(), 0);
  EXPECT_FALSE(tricks().GoWheelieBool);
  // Fast enough to pop, so only the disarmed flag can be what holds the bike down.
  at(60);
  world->runFor(1);
  EXPECT_FALSE(trick()) << "never popped";
}

TEST_F(Wheelies, SlowingDownAndPoppingAgainWithinASecondEndsOnTheNormalModel) {
  Random::of(*world).queue({0.3});
  // Already above 45 km/h, so the bike pops as soon as the draw arms it, within the spare frames
  // of untilDraw.
  untilDraw(50);
  ASSERT_TRUE(trick());
  at(10);
  // The trigger can be set again after the animator has reached "Idle". Left set, it would end the
  // next wheelie as soon as that began.
  for (int i = 0; i < 3; ++i) world->frame();  // "OutWheelie" on every slow step
  tricks().GoWheelieBool = true;               // a fresh draw comes up at once
  at(50);
  world->runFor(0.4);  // the animator finishes its blend down before it goes up again
  EXPECT_TRUE(trick());
  EXPECT_EQ(state(), "Wheelie") << "a stale \"OutWheelie\" does not end the new wheelie";
  // By now 0.06 + 0.4 + 0.7 = 1.16 s have passed since the bike first slowed, more than the second
  // a restore takes. The new wheelie does not cancel that restore, so the normal model returns
  // although the bike is still doing 50 km/h.
  world->runFor(0.7);
  EXPECT_FALSE(trick()) << "the pending restore from the slow step";
  EXPECT_TRUE(normal());
}

}  // namespace
}  // namespace motorua::test
