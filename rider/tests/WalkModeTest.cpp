// Walk mode on the test ride scene as it ships: the start on foot, the walker's placement,
// getting on and off, the get-on zone and its key, and the get-off prompt.

#include <gtest/gtest.h>

#include <memory>

#include "controls/MobileButtonHandler.h"
#include "platform/net/NetworkManager.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"
#include "platform/walker/ThirdPersonWalker.h"
#include "registry/GameTypes.h"
#include "rider/DescerMoto.h"
#include "rider/MotoStatus.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

class WalkMode : public ::testing::Test {
 protected:
  std::unique_ptr<World> world;
  DescerMoto* walk = nullptr;

  void SetUp() override {
    world = std::make_unique<World>();
    registerGameTypes(world->types());
    ASSERT_TRUE(world->loadSceneNow("TestRide"));
    walk = world->findWithTag("DescerDaMoto")->getComponent<DescerMoto>();
    ASSERT_TRUE(walk);
  }
  MotoController& bike() const { return *MotoController::Owner(*world); }
  MotoStatus& status() const { return *bike().gameObject().getComponent<MotoStatus>(); }
  GameObject& child(const char* name) const { return *bike().gameObject().findChild(name); }
  GameObject& key(const char* name) const {
    return *world->findWithTag("ChaveDescerUI")->findChild(name);
  }
  GameObject* walker() const { return world->findWithTag("Animal"); }
  /// Frames until the game clock passes `t`.
  void until(double t) {
    while (world->time() < t) world->frame();
  }
  /// On foot since the start, then back on the bike once the start is over.
  void getOnAfterTheStart() {
    until(3.1);
    walk->GetOnMotto();
    world->frame();
  }
};

TEST_F(WalkMode, PlayStartsOnFootTheWalkerAppearingAtItsSpawnPointAFrameAfter2_5s) {
  until(2.49);
  ASSERT_FALSE(walk->instantiateTPC) << "riding until 2.5 s";
  EXPECT_FALSE(bike().rb->isKinematic());
  EXPECT_FALSE(walker());
  const Vec3 before = bike().transform().position();
  world->frame();  // the first frame past 2.5 s: both halves of the get-off
  EXPECT_TRUE(walk->instantiateTPC);
  EXPECT_FALSE(walk->instantiated) << "the walker comes on the next frame";
  EXPECT_TRUE(bike().rb->isKinematic());
  EXPECT_FALSE(child("DrivingControls").activeSelf());
  EXPECT_FALSE(walk->MainCamera->activeSelf());
  EXPECT_FALSE(child("skin").activeSelf()) << "the rider is off the bike";
  EXPECT_TRUE(child("DescerDaMotoTrigger").activeSelf());
  EXPECT_FALSE(child("canvaslander").activeSelf());
  EXPECT_TRUE(child("Button (Legacy) (1)").activeSelf());
  EXPECT_TRUE(child("Descanso").activeSelf()) << "on its kickstand";
  EXPECT_TRUE(walk->TpcUIMainCanvas->activeSelf());
  EXPECT_TRUE(walk->TpcUIMainMOBILE->activeSelf());
  world->frame();
  ASSERT_TRUE(walker());
  EXPECT_TRUE(near(walker()->transform().position(), walk->SpawnTPC->position(), 0.01f));
  EXPECT_FALSE(walk->LoadingImage->activeSelf());
  EXPECT_FALSE(bike().enabled());
  EXPECT_NEAR(bike().transform().position().y - before.y, 0.078f, 1e-4f);
  until(3.5);
  EXPECT_EQ(world->findAllWithTag("Animal").size(), 1u) << "repeating the get-off adds none";
}

// A scene whose bikes start at one of several spawn points names no spawn point for the
// walker: the first one appears beside the bike wherever it was placed, inside its get-on zone.
TEST_F(WalkMode, WithoutASpawnPointTheFirstWalkerAppearsBesideTheBikeWhereverItStarts) {
  walk->SpawnTPC.reset();
  until(1);
  bike().transform().setPositionAndRotation({40, 0.3f, -25}, Quat::euler(0, 90, 0));
  world->frame();
  const Vec3 start = bike().transform().position();
  until(2.6);
  ASSERT_TRUE(walker());
  const Vec3 bikeAt = bike().transform().position(), at = walker()->transform().position();
  EXPECT_NEAR(at.x, bikeAt.x + 1.5f, 0.01f);
  EXPECT_NEAR(at.z, bikeAt.z, 0.01f);
  EXPECT_LT(distance(at, start), 2.0f) << "not at the origin";
  EXPECT_FALSE(walk->LoadingImage->activeSelf());
  world->frame();
  EXPECT_TRUE(status().ActiveSubida) << "standing in the zone, the get-on key is offered";
  EXPECT_TRUE(key("ChaveB").activeSelf());
}

// A bike that comes late (a slow join to a room) still starts its rider on foot, as soon as it
// is there; until then walk mode waits quietly rather than failing every frame.
TEST_F(WalkMode, ABikeThatComesAfterTheLookupsStartsOnFootWhenItArrives) {
  auto* manager = world->findObjectOfType<NetworkManager>();
  ASSERT_TRUE(manager);
  manager->startHostOnStart = false;
  until(6);
  EXPECT_FALSE(walk->instantiateTPC);
  EXPECT_FALSE(walker());
  EXPECT_FALSE(world->log().contains("DescerMoto", LogLevel::Error)) << "waiting is no failure";
  ASSERT_TRUE(manager->startHost().ok());
  until(6.5);
  ASSERT_TRUE(MotoController::Owner(*world)) << "the bike came";
  EXPECT_TRUE(walk->instantiateTPC) << "and its rider got off";
  ASSERT_TRUE(walker());
  const Vec3 at = walker()->transform().position(), spawn = walk->SpawnTPC->position();
  EXPECT_NEAR(at.x, spawn.x, 0.01f);
  EXPECT_NEAR(at.z, spawn.z, 0.01f);
  EXPECT_TRUE(bike().rb->isKinematic());
}

TEST_F(WalkMode, GettingOnRestoresTheBikeItsControlsAndCamerasWhereItStands) {
  until(3.1);
  const Vec3 at = bike().transform().position();
  ASSERT_TRUE(walker());
  walk->GetOnMotto();
  EXPECT_TRUE(near(bike().transform().position(), at, 1e-6f)) << "not moved by getting on";
  EXPECT_FALSE(bike().rb->isKinematic());
  EXPECT_TRUE(bike().enabled());
  EXPECT_TRUE(child("skin").activeSelf());
  EXPECT_TRUE(child("DrivingControls").activeSelf());
  EXPECT_TRUE(walk->MainCamera->activeSelf());
  EXPECT_FALSE(child("DescerDaMotoTrigger").activeSelf());
  EXPECT_TRUE(child("canvaslander").activeSelf());
  EXPECT_FALSE(child("Button (Legacy) (1)").activeSelf());
  EXPECT_FALSE(child("Descanso").activeSelf());
  EXPECT_FALSE(walk->TpcUIMainCanvas->activeSelf());
  EXPECT_FALSE(walk->TpcUIMainMOBILE->activeSelf());
  world->frame();
  EXPECT_FALSE(walker()) << "the walker is gone";
  EXPECT_FALSE(walk->instantiateTPC);
  until(4);
  EXPECT_FALSE(walk->instantiateTPC) << "stays on after the start";
}

TEST_F(WalkMode, GettingOnBefore3sPutsTheRiderOnFootAgainBesideTheBike) {
  until(2.7);
  walk->GetOnMotto();
  world->frame();
  EXPECT_TRUE(walk->instantiateTPC);
  world->frame();
  ASSERT_TRUE(walker());
  Vec3 beside = bike().transform().position() - Vec3{0, 0.078f, 0} + Vec3{1.5f, 0.5f, 0};
  EXPECT_TRUE(near(walker()->transform().position(), beside, 0.01f)) << "not at the spawn point";
}

// Every walker after the first appears 1.5 m along world x and 0.5 m up from the bike however
// it is turned, and each one lifts the bike a little more.
TEST_F(WalkMode, LaterWalkersAppearBesideTheBikeHoweverItIsTurnedAndEachLiftsIt) {
  getOnAfterTheStart();
  float lifted = 0;
  for (float yaw : {0.0f, 90.0f, 215.0f}) {
    SCOPED_TRACE(yaw);
    bike().transform().setRotation(Quat::euler(0, yaw, 0));
    const Vec3 at = bike().transform().position();
    walk->GetOffMotoA();
    walk->GetOffMotoB();
    world->frame();
    ASSERT_TRUE(walker());
    EXPECT_TRUE(near(walker()->transform().position(), at + Vec3{1.5f, 0.5f, 0}, 0.01f));
    EXPECT_NEAR(bike().transform().position().y - at.y, 0.078f, 1e-4f);
    lifted += 0.078f;
    walk->GetOnMotto();
    bike().rb->setKinematic(true);  // held where it is, so the lifts add up
    world->frame();
  }
  EXPECT_NEAR(lifted, 3 * 0.078f, 1e-5f);
}

TEST_F(WalkMode, TheGetOnKeyShowsWhileAWalkerIsInTheZoneAndGoesWithTheFirstToLeave) {
  until(3.1);
  GameObject& zone = child("DescerDaMotoTrigger");
  GameObject& first = *walker();
  EXPECT_FALSE(key("ChaveB").activeSelf());
  // Something that is not a walker goes in: nothing.
  GameObject& crate = world->createObject("Crate");
  crate.transform().setPosition(zone.transform().position());
  crate.addComponent<BoxCollider>().setSize({0.3f, 0.3f, 0.3f});
  crate.addComponent<Rigidbody>().setKinematic(true);
  untilStep(*world);
  EXPECT_FALSE(key("ChaveB").activeSelf());
  // The walker walks in.
  first.transform().setPosition(bike().transform().position() + Vec3{-1.2f, 0, 0});
  untilStep(*world);
  world->frame();
  EXPECT_TRUE(key("ChaveB").activeSelf());
  EXPECT_TRUE(status().ActiveSubida);
  // A second walker comes in and the first leaves: the key goes all the same.
  auto second = world->instantiate(first);
  ASSERT_TRUE(second.ok());
  untilStep(*world);
  first.transform().setPosition({-10, 0, 0});
  untilStep(*world);
  world->frame();
  EXPECT_FALSE(key("ChaveB").activeSelf());
  world->destroy(*second.value());
  world->frame();
  // Back in, and getting on takes the key away with the zone.
  first.transform().setPosition(bike().transform().position() + Vec3{-1.2f, 0, 0});
  untilStep(*world);
  world->frame();
  ASSERT_TRUE(key("ChaveB").activeSelf());
  walk->GetOnMotto();
  world->frame();
  EXPECT_FALSE(key("ChaveB").activeSelf()) << "no key left to get on from anywhere";
  EXPECT_FALSE(status().ActiveSubida);
}

struct Prompt {
  const char* name;
  std::vector<float> speeds;  // one prompt frame each, 1/60 s apart
  bool shown;
  float delay;  // the count after the last frame, s
};

class GetOffPrompt : public WalkMode, public ::testing::WithParamInterface<Prompt> {};

TEST_P(GetOffPrompt, ShowsTheKeyAfterMoreThan2_5sBelow1MetrePerSecond) {
  getOnAfterTheStart();
  MotoStatus& s = status();
  GameObject& getOff = key("Chave");
  getOff.setActive(false);
  s.delayToShowUI = 0;
  for (float v : GetParam().speeds) {
    s.speedToGetoff = v;
    s.ActivateDescerKey();
  }
  EXPECT_EQ(getOff.activeSelf(), GetParam().shown);
  EXPECT_NEAR(s.delayToShowUI, GetParam().delay, 1e-4f);
}

std::vector<float> frames(int n, float v) {
  return std::vector<float>(size_t(n), v);
}
std::vector<float> join(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    WalkMode, GetOffPrompt,
    ::testing::Values(
        Prompt{"exactly_2_5s_is_not_enough", frames(150, 0), false, 2.5f},
        Prompt{"one_frame_more_shows_it", frames(151, 0.99f), true, 151 / 60.0f},
        Prompt{"one_frame_at_1_m_s_hides_it_and_restarts", join(frames(160, 0), {1.0f}), false, 0},
        Prompt{"the_count_starts_again_from_there",
               join(join(frames(100, 0), {1.5f}), frames(100, 0)), false, 100 / 60.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkMode, TheStoppedBikeOffersTheGetOffKeyButNotDuringSafeTimeOrWhileOnFoot) {
  getOnAfterTheStart();
  GameObject& getOff = key("Chave");
  until(world->time() + 2.3);
  EXPECT_FALSE(getOff.activeSelf()) << "not yet";
  until(world->time() + 0.5);
  ASSERT_TRUE(getOff.activeSelf()) << "stood still for 2.5 s";
  // During safe time the prompt does not run: the key keeps its state.
  status().safeTime = 1;
  walk->GetOffMotoA();
  walk->GetOffMotoB();
  world->runFrames(30);
  EXPECT_TRUE(getOff.activeSelf());
  // Then, on foot, it hides.
  until(world->time() + 1);
  EXPECT_FALSE(getOff.activeSelf());
  // Pressing the key gets off: bound to both halves.
  walk->GetOnMotto();  // it drops the 7.8 cm it was lifted, then stands
  until(world->time() + 3);
  ASSERT_TRUE(getOff.activeSelf());
  ASSERT_TRUE(world->systemOrAdd<Ui>().click(getOff.path()).ok());
  world->runFrames(2);
  EXPECT_TRUE(walk->instantiateTPC);
  EXPECT_TRUE(walker());
}

// The bike looks for the keys again only once the scene's tagged objects changed: keys that
// go, and come back only later, are still found, and the prompt then runs as usual.
TEST_F(WalkMode, KeysReplacedAfterTheStartAreStillFound) {
  getOnAfterTheStart();
  GameObject& keys = *world->findWithTag("ChaveDescerUI");
  ASSERT_EQ(status().chaveUIDescerParent.get(), &keys.transform());
  auto copy = world->instantiate(keys);
  ASSERT_TRUE(copy.ok());
  GameObject& later = *copy.value();
  later.setActive(false);
  world->destroy(keys);
  until(world->time() + 1);
  EXPECT_FALSE(status().chaveUIDescerParent) << "no active keys to find";
  later.setActive(true);
  until(world->time() + 2.6);
  EXPECT_EQ(status().chaveUIDescerParent.get(), &later.transform());
  EXPECT_TRUE(later.findChild("Chave")->activeSelf()) << "stood still for 2.5 s";
}

// Walk mode hides the driving controls under a held finger: the button lets go, so the
// throttle is not still open when the rider gets back on.
TEST_F(WalkMode, HidingTheDrivingControlsReleasesAHeldThrottle) {
  getOnAfterTheStart();
  Ui& ui = world->systemOrAdd<Ui>();
  ASSERT_TRUE(ui.press("Moto/DrivingControls/Forward").ok());
  world->runFrames(10);
  auto& forward =
      *child("DrivingControls").findChild("Forward")->getComponent<MobileButtonHandler>();
  ASSERT_EQ(forward.buttonPressed, 1);
  walk->GetOffMotoA();
  walk->GetOffMotoB();
  world->runFrames(3);
  EXPECT_EQ(forward.buttonPressed, 0);
  walk->GetOnMotto();
  world->runFrames(3);
  EXPECT_EQ(forward.buttonPressed, 0);
  EXPECT_EQ(bike().customAccelerationAxis, 0);
}

// Another player's bike that is already in the room when ours arrives stays as it is: walk
// mode parks the bike this device owns.
class WalkModeInARoom : public BikeSession {
 protected:
  WalkModeInARoom() {
    session.setup = gameSetup("TestRide", /*standIns=*/false);
    session.setup.prepare = [](World& w) {
      // The test spawns the bikes itself, in the order it needs.
      auto* m = w.findObjectOfType<NetworkManager>();
      m->startHostOnStart = false;
      m->playerPrefab = {};
    };
  }
};

TEST_F(WalkModeInARoom, ParksTheLocalPlayersBikeNotTheFirstOneTaggedMoto) {
  startHostAndClient();
  ASSERT_TRUE(pumpUntil([&] { return client->manager->localClientId() != 0; }));
  GameObject& theirs =
      spawnFor(client->manager->localClientId(), {6, 0.3f, 0}, "PlayerMoto").gameObject();
  GameObject& ours = spawnFor(0, {0, 0.3f, 0}, "PlayerMoto").gameObject();
  World& world = *host->world;
  ASSERT_EQ(world.findWithTag("Moto"), &theirs) << "theirs comes first";
  pumpUntil([&] { return world.time() > 3; });
  auto parked = [](GameObject& b) { return b.findChild("DescerDaMotoTrigger")->activeSelf(); };
  EXPECT_TRUE(parked(ours));
  EXPECT_TRUE(ours.getComponent<Rigidbody>()->isKinematic());
  EXPECT_FALSE(ours.findChild("skin")->activeSelf());
  EXPECT_FALSE(parked(theirs));
  EXPECT_TRUE(theirs.findChild("skin")->activeSelf()) << "their rider still rides";
  EXPECT_TRUE(theirs.getComponent<MotoController>()->enabled());
}

}  // namespace
}  // namespace motorua::test
