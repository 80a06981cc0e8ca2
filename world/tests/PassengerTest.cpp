// The pillion passenger: the zones offer the controls, the helpers show and hide the model on
// the local player's bike only, and the passenger's upper body follows the rider's.

#include <gtest/gtest.h>

#include "world/AtivadorCarona.h"
#include "world/GarupaFollower.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

// Moves a pinned bike between zones, or calls the two helper components directly, and checks
// whether the bike's passenger model is active. The pick-up and drop-off helpers sit on scene
// objects that start inactive; their public methods work regardless, while their per-frame work
// runs only once a test activates them. Showing the passenger concerns one device's own bike and
// is not sent to the others. The last test checks the pose instead, comparing the passenger's
// bones with the rider's after a frame.
class Passenger : public CitySession {
 protected:
  Passenger() : CitySession("PassengerTest") {}

  // The passenger is a child of the bike that is switched on and off, so the bike needs a "Carona"
  // child.
  static bool riding(GameObject& bike) {
    return bike.transform().find("Carona")->gameObject().activeSelf();
  }
  static bool shown(World& w, const char* control) {
    return object(w, std::string("CaronaHud/") + control).activeSelf();
  }
  // Finds the component even while its object is inactive, which is what lets tests call a helper
  // that has never run.
  static AtivadorCarona& on(World& w) {
    return *object(w, "Ativador").getComponent<AtivadorCarona>();
  }
  static DesativadorCarona& off(World& w) {
    return *object(w, "Desativador").getComponent<DesativadorCarona>();
  }
};

TEST_F(Passenger, TheZonesShowTheirControlsWhileABikeIsInside) {
  startHost();
  World& w = *host->world;
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  struct Case {
    Vec3 at;
    bool pickUp, dropOff;
  };
  // The zone at x = -50 offers both controls and the one at -100 only the drop-off. The stops at 0
  // between them make each zone show that it hides its controls again on exit.
  for (auto [at, pickUp, dropOff] :
       {Case{{-50, 0.3f, 0}, true, true}, Case{{0, 0.3f, 0}, false, false},
        Case{{-100, 0.3f, 0}, false, true}, Case{{0, 0.3f, 0}, false, false}}) {
    place(bike, at);
    pump(3);
    EXPECT_EQ(shown(w, "Embarcar"), pickUp) << at.x;
    EXPECT_EQ(shown(w, "Desembarcar"), dropOff) << at.x;
  }
}

TEST_F(Passenger, ARiderPicksThePassengerUpAtOneZoneAndDropsItAtTheOther) {
  startHost();
  World& w = *host->world;
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  place(bike, {-50, 0.3f, 0});
  pump(3);
  click(w, "CaronaHud/Embarcar");
  EXPECT_TRUE(riding(bike));
  place(bike, {-100, 0.3f, 0});
  pump(3);
  EXPECT_FALSE(shown(w, "Embarcar")) << "nothing to pick up here";
  // Leaving the pick-up zone hides its control but must not take the passenger away; only the
  // drop-off does that.
  pump(10);
  EXPECT_TRUE(riding(bike)) << "the passenger rides along";
  click(w, "CaronaHud/Desembarcar");
  EXPECT_FALSE(riding(bike));
}

// The activator remembers that it has shown the passenger. While that is set its frames do
// nothing, and AtivarCaronaPósQueda may show the passenger again; DesativarBool clears it, which
// re-arms the next frame and makes the call after a fall do nothing.
TEST_F(Passenger, AnActivatorShowsThePassengerOnceUntilItIsReArmed) {
  startHost();
  World& w = *host->world;
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  MotoController& m = *bike.getComponent<MotoController>();
  ASSERT_FALSE(riding(bike));
  object(w, "Ativador").setActive(true);
  pump();
  EXPECT_TRUE(riding(bike)) << "in its first frame";
  m.DesativarCarona();
  pump(5);
  EXPECT_FALSE(riding(bike)) << "not again by itself";
  on(w).DesativarBool();
  pump();
  EXPECT_TRUE(riding(bike)) << "re-armed: shown in its next frame";
  m.DesativarCarona();
  on(w).AtivarCaronaPósQueda();
  EXPECT_TRUE(riding(bike)) << "after a fall, back because it had shown it";
  // Inactive first, so that no frame can show the passenger and set the memory again after
  // DesativarBool clears it.
  object(w, "Ativador").setActive(false);
  on(w).DesativarBool();
  m.DesativarCarona();
  on(w).AtivarCaronaPósQueda();
  EXPECT_FALSE(riding(bike)) << "not when it had not";
}

// The drop-off hides the passenger in each frame it is active, not just in its first. AtivarCarona
// therefore works at once but lasts only until the next frame.
TEST_F(Passenger, AnActiveDropOffUndoesAnyAttemptToShowThePassenger) {
  startHost();
  World& w = *host->world;
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  object(w, "Desativador").setActive(true);
  pump();
  on(w).AtivarCarona();
  EXPECT_TRUE(riding(bike));
  pump();
  EXPECT_FALSE(riding(bike));
}

// An inactive helper has had no start in which to look up the bike, so its methods must find it
// when called.
TEST_F(Passenger, ButtonsOnHelpersThatNeverRanFindTheLocalBike) {
  startHost();
  World& w = *host->world;
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  ASSERT_FALSE(object(w, "Ativador").activeInHierarchy());
  on(w).AtivarCarona();
  EXPECT_TRUE(riding(bike));
  off(w).DesativarCarona();
  EXPECT_FALSE(riding(bike));
}

// Picking any object tagged as a bike would be wrong on a client, where other players' copies
// carry the same tag. With no bike of its own the call does nothing; once it has one, only that
// one changes.
TEST_F(Passenger, ThePassengerRidesThisDevicesBikeAndNoOtherCopy) {
  startHostAndClient();
  GameObject& hostBike = spawnPinned(0, {0, 0.3f, 0});
  GameObject& copyOnClient = copyOn(*client, hostBike);
  World& w = *client->world;
  // The client has no bike of its own yet: the host's copy is the only "Moto" there.
  on(w).AtivarCarona();
  pump(2);
  EXPECT_FALSE(riding(copyOnClient));
  GameObject& clientOwn = copyOn(*client, spawnPinned(1, {5, 0.3f, 0}));
  settle();
  on(w).AtivarCarona();
  EXPECT_TRUE(riding(clientOwn));
  EXPECT_FALSE(riding(copyOnClient));
  pump(3);
  EXPECT_FALSE(riding(hostBike)) << "nothing of it travels";
  // The client's bike carries a passenger on the client, yet the host's copy of that same bike
  // shows none.
  EXPECT_FALSE(riding(*host->copyOf(clientOwn)));
}

TEST_F(Passenger, TheUpperBodyTurnsExactlyWithTheRidersAfterEveryFrame) {
  startHost();
  World& w = *host->world;
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  on(w).AtivarCarona();
  auto& follow = *bike.transform().find("Carona")->gameObject().getComponent<GarupaFollower>();
  // The rider's pose changes; the passenger follows whatever it is.
  follow.pilotoSpine->setLocalRotation(Quat::euler(30, 10, -5));
  // One frame is enough: the passenger's bones take the rider's rotation directly, with no easing
  // that would need more frames.
  pump();
  EXPECT_TRUE(nearRot(follow.garupaSpine->rotation(), follow.pilotoSpine->rotation(), 0.01));
  EXPECT_TRUE(nearRot(follow.garupaHead->rotation(), follow.pilotoHead->rotation(), 0.01));
  // A pair without one of its bones is left alone.
  Quat head = follow.garupaHead->localRotation();
  // Spine and head are separate pairs: with the rider's head gone the passenger's head must hold
  // still while the spine goes on following. The head is compared by local rotation, because its
  // world rotation can change when a parent turns.
  follow.pilotoHead.reset();
  follow.pilotoSpine->setLocalRotation(Quat::euler(-20, 0, 0));
  pump();
  EXPECT_TRUE(nearRot(follow.garupaSpine->rotation(), follow.pilotoSpine->rotation(), 0.01));
  EXPECT_TRUE(nearRot(follow.garupaHead->localRotation(), head, 1e-4));
}

}  // namespace
}  // namespace motorua::test
