// The cameras around a crash, and the shipped bike on the test ride scene: the HUD's camera
// switch, the rider's speed and foot once the bike carries its crash state.

#include <gtest/gtest.h>

#include <memory>

#include "controls/MotoTPSCamSwitch.h"
#include "controls/TrocarCamera.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"
#include "registry/GameTypes.h"
#include "rider/tests/CrashKit.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

class ShippedBike : public ::testing::Test {
 protected:
  std::unique_ptr<World> world;
  void SetUp() override {
    world = std::make_unique<World>();
    registerGameTypes(world->types());
    ASSERT_TRUE(world->loadSceneNow("TestRide"));
    // Play starts on foot, which would park the bike 2.5 s in; these rides start on it.
    world->destroy(*world->findWithTag("DescerDaMoto"));
    useScriptedAds(*world);
    world->runFrames(3);
    ASSERT_TRUE(bike());
  }
  MotoController* bike() const { return MotoController::Owner(*world).get(); }
  MotoStatus& status() const { return *bike()->gameObject().getComponent<MotoStatus>(); }
  TrocarCamera& trocar() const {
    return *bike()->gameObject().findChild("Canvas CAMERA")->getComponent<TrocarCamera>();
  }
  void clickCameraButton() {
    ASSERT_TRUE(world->systemOrAdd<Ui>().click("Moto/Canvas CAMERA/CameraButton").ok());
    world->frame();
  }
};

TEST_F(ShippedBike, TheHudCameraButtonSwitchesToTheSecondCameraAndBackButNotWhileThrownOff) {
  GameObject& main = trocar().camera1->gameObject();
  GameObject& second = trocar().camera2->gameObject();
  clickCameraButton();
  EXPECT_FALSE(trocar().isCamera1Active);
  EXPECT_FALSE(main.activeSelf());
  EXPECT_TRUE(second.activeSelf());
  clickCameraButton();
  EXPECT_TRUE(main.activeSelf());
  EXPECT_FALSE(second.activeSelf());
  ASSERT_TRUE(status().dislodged.trySet(true).ok());
  world->frame();
  clickCameraButton();
  EXPECT_TRUE(trocar().isCamera1Active) << "refused while thrown off";
  EXPECT_TRUE(main.activeSelf());
}

// The rider publishes the speed along the bike's own forward axis: facing away from world z
// it is still the riding speed, and the left foot goes onto the peg.
TEST_F(ShippedBike, TheRiderPublishesItsForwardSpeedFacingAnyWayAndPutsItsFootOnThePeg) {
  status().safeTime = 1;  // turning the bike at once is no tumble
  bike()->transform().setRotation(Quat::euler(0, 150, 0));
  world->frame();
  ASSERT_TRUE(world->systemOrAdd<Ui>().press("Moto/DrivingControls/Forward").ok());
  world->runFor(3);
  MotoAnimController& rider = *bike()->gameObject().getComponentInChildren<MotoAnimController>();
  Vec3 v = bike()->rb->velocity();
  float along = dot(v, bike()->transform().forward());
  EXPECT_GT(along, 8);
  EXPECT_LT(bike()->transform().forward().z, -0.8f) << "riding away from world z";
  EXPECT_NEAR(rider.speed.value(), along, 0.5f);
  EXPECT_GT(rider.leftFoot->weight(), 0.95f) << "on the peg above 5 m/s";
  EXPECT_LT(rider.leftFootIdle->weight(), 0.05f);
  EXPECT_FALSE(status().dislodged.value());
  for (auto& e : world->log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

using CamSwitch = CrashSession;

TEST_F(CamSwitch, FollowsTheBikesRootTheRagdollsHipsWhileThrownOffOrAnOutsideCharacter) {
  startHost();
  MotoController& m = spawnFor(0, {0, 0.3f, 0}, "PlayerMoto");
  pump(5);
  GameObject& cam = host->world->createObject("CamSwitch");
  auto& sw = cam.addComponent<MotoTPSCamSwitch>();
  sw.target = m.gameObject().findChild("Handles");
  MotoCamera& chase = chaseOf(*host);
  pump();
  EXPECT_EQ(chase.target.get(), &m.transform()) << "the root of its target";
  MotoStatus& status = *m.gameObject().getComponent<MotoStatus>();
  ASSERT_TRUE(status.dislodged.trySet(true).ok());
  pump(3);
  ASSERT_TRUE(status.instantiatedRagdoll);
  EXPECT_EQ(chase.target.get(), &status.instantiatedRagdoll->findChild("rig:Hips")->transform());
  GameObject& walker = host->world->createObject("Walker");
  sw.externalCharacter = &walker;
  pump();
  EXPECT_EQ(chase.target.get(), &walker.transform());
  walker.setActive(false);
  chase.target = &m.transform();
  pump();
  EXPECT_EQ(chase.target.get(), &m.transform()) << "nothing changes while it is hidden";
}

}  // namespace
}  // namespace motorua::test
