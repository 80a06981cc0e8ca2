// Owner-only parts and the sparks: other players' copies of a bike lose its driving controls,
// HUD canvas and camera switch but show its owner's sparks; each device's own controls bind to
// its own bike's HUD.

#include "controls/MobileButtonHandler.h"
#include "controls/MobileController0.h"
#include "platform/ui/Canvas.h"
#include "rider/ColetavelMotoComBotao.h"
#include "rider/FaiscaSystem.h"
#include "rider/tests/CrashKit.h"

namespace motorua::test {
namespace {

class OwnerParts : public CrashSession {
 protected:
  GameObject* hostBike = nullptr;    // owned by the host, on the host
  GameObject* clientBike = nullptr;  // owned by the client, on the client
  GameObject* hostBikeOnClient = nullptr;
  void SetUp() override {
    startHostAndClient();
    hostBike = &spawnFor(0, {0, 0.3f, 0}, "PlayerMoto").gameObject();
    GameObject& theirs = spawnFor(1, {5, 0.3f, 0}, "PlayerMoto").gameObject();
    ASSERT_TRUE(pumpUntil([&] { return client->copyOf(*hostBike) && client->copyOf(theirs); }));
    hostBikeOnClient = client->copyOf(*hostBike);
    clientBike = client->copyOf(theirs);
    pump(30);
  }
  static bool isUnder(const Component* c, const GameObject& root) {
    return c && c->transform().isChildOf(root.transform());
  }
};

TEST_F(OwnerParts, ARemoteCopyHasNoDrivingHudOrCameraSwitchYetShowsTheOwnersSparks) {
  GameObject& remote = *hostBikeOnClient;
  EXPECT_EQ(remote.getComponent<MobileController0>(), nullptr);
  EXPECT_EQ(remote.findChild("Canvas CAMERA"), nullptr);
  GameObject* hud = remote.findChild("DrivingControls");
  ASSERT_NE(hud, nullptr) << "the hold buttons stay for the sparks";
  EXPECT_EQ(hud->getComponent<Canvas>(), nullptr);
  EXPECT_TRUE(hud->getComponentsInChildren<MobileButtonHandler>(true).empty());
  // The owner keeps every part.
  EXPECT_NE(hostBike->getComponent<MobileController0>(), nullptr);
  EXPECT_NE(hostBike->findChild("Canvas CAMERA"), nullptr);
  EXPECT_EQ(hostBike->findChild("DrivingControls")
                ->getComponentsInChildren<MobileButtonHandler>(true)
                .size(),
            8u);

  // The owner holds the throttle: both copies heat up from the replicated flag.
  auto* ownerSparks = hostBike->getComponentInChildren<FaiscaSystem>(true);
  auto* remoteSparks = remote.getComponentInChildren<FaiscaSystem>(true);
  ASSERT_NE(ownerSparks, nullptr);
  ASSERT_NE(remoteSparks, nullptr);
  ASSERT_TRUE(ui(*host).press(hostBike->name() + "/DrivingControls/Forward").ok());
  ASSERT_TRUE(pumpUntil([&] { return remoteSparks->buttonPressed.value(); }, 120));
  pump(60);
  EXPECT_TRUE(ownerSparks->buttonPressed.value());
  EXPECT_GT(remoteSparks->temperature, 0.5f);
  EXPECT_NEAR(remoteSparks->temperature, ownerSparks->temperature, 0.5f);
}

TEST_F(OwnerParts, WithTwoBikesOnOneDeviceTheOwnBikesControlsBindToItsOwnHudAndNothingIsRefused) {
  auto* controls = clientBike->getComponent<MobileController0>();
  ASSERT_NE(controls, nullptr);
  for (const Component* c : {static_cast<const Component*>(controls->backward.get()),
                             static_cast<const Component*>(controls->left.get()),
                             static_cast<const Component*>(controls->right.get()),
                             static_cast<const Component*>(controls->joystick.get())})
    EXPECT_TRUE(isUnder(c, *clientBike));
  // The client's throttle key drives its own bike.
  client->input().keyDown(Key::W);
  pump(30);
  EXPECT_EQ(clientBike->getComponent<MotoController>()->rawCustomAccelerationAxis.value(), 2);
  for (GameDevice* d : {host, client})
    for (auto& e : d->world->log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

// Only the owner throws its rider: another device's write of the flag is refused there and never
// reaches the bike.
TEST_F(OwnerParts, AnotherDeviceCannotThrowTheRiderOffABikeItDoesNotOwn) {
  auto* copy = hostBikeOnClient->getComponent<MotoStatus>();
  EXPECT_FALSE(copy->dislodged.trySet(true).ok());
  pump(30);
  EXPECT_FALSE(hostBike->getComponent<MotoStatus>()->dislodged.value());
  EXPECT_FALSE(copy->dislodged.value());
}

// A helmet reacts to the bike this device rides only: another player's copy in its zone
// offers nothing here.
TEST_F(OwnerParts, OnlyTheLocalBikeInAHelmetsZoneCanCollectIt) {
  auto helmetAt = [](GameDevice& d, Vec3 at) -> ColetavelMotoComBotao& {
    GameObject& h = d.world->createObject("Helmet");
    h.transform().setPosition(at);
    auto& zone = h.addComponent<BoxCollider>();
    zone.setSize({3, 3, 3});
    zone.setTrigger(true);
    return h.addComponent<ColetavelMotoComBotao>();
  };
  Vec3 at = hostBike->transform().position();
  ColetavelMotoComBotao& here = helmetAt(*host, at);
  ColetavelMotoComBotao& there = helmetAt(*client, at);
  pump(10);
  EXPECT_TRUE(here.podeColetar) << "the host's own bike";
  EXPECT_FALSE(there.podeColetar) << "the host's bike as the client shows it";
}

}  // namespace
}  // namespace motorua::test
