// The solo ride: a host on the loopback address with no online service, its bike spawned, and
// one way back to the menu whichever way it ends.

#include <gtest/gtest.h>

#include "platform/net/NetworkManager.h"
#include "platform/services/OnlineServices.h"
#include "session/RoomConnection.h"
#include "session/tests/SessionContent.h"

namespace motorua {
namespace {

class Solo : public ::testing::Test {
 protected:
  test::ContentDir dir;
  std::unique_ptr<test::GameDevice> device;
  RoomConnection* room = nullptr;

  void SetUp() override {
    test::writeSessionContent(dir);
    device = std::make_unique<test::GameDevice>(test::sessionSetup(dir, [this](World& w) {
      w.prefs().setInt("Mode", 2);
      room = &w.createObject("RoomConnection").addComponent<RoomConnection>();
      room->soloPort = 0;  // tests run side by side
    }));
    device->manager->gameObject().setTag("MultiplayerObj");
    world().frame();
  }
  void TearDown() override { device.reset(); }
  World& world() { return *device->world; }
  /// Frames until the menu is the scene, counting the loads on the way.
  bool untilMenu(int frames = 30) {
    for (int i = 0; i < frames && world().sceneIndex() != 1; ++i) world().frame();
    return world().sceneIndex() == 1;
  }
};

TEST_F(Solo, HostsOnLoopbackWithoutServicesAndSpawnsTheBike) {
  NetworkManager* m = NetworkManager::of(world());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->isHost());
  EXPECT_EQ(m->connectionData.address, "127.0.0.1");
  EXPECT_TRUE(m->connectionData.listenAddress.empty());
  EXPECT_EQ(world().system<OnlineServices>(), nullptr) << "no online service is touched";
  world().runFrames(3);
  ASSERT_NE(device->bikeOwnedBy(0), nullptr);
  EXPECT_EQ(room->mode, 2);
}

TEST_F(Solo, LeavingEndsTheSessionAndLoadsTheMenuOnce) {
  room->DestroyThis();
  world().frame();
  ASSERT_TRUE(untilMenu());
  EXPECT_EQ(NetworkManager::of(world()), nullptr) << "the networking manager is gone";
  // Nothing asks for the menu again once it is there (the stop handlers included).
  world().runFrames(5);
  EXPECT_EQ(world().sceneName(), "Menu");
  EXPECT_EQ(world().prefs().getInt("test.menuLoads", 0), 1);
  EXPECT_TRUE(world().prefs().getString("error", "").empty());
  EXPECT_EQ(world().system<OnlineServices>(), nullptr);
}

TEST(SoloPort, APortHeldByAnotherProgramStillRidesOnAFreeOne) {
  test::ContentDir dir;
  test::writeSessionContent(dir);
  test::Device other(test::sessionSetup(dir));
  other.host();
  int taken = other.port();
  test::GameDevice solo(test::sessionSetup(dir, [taken](World& w) {
    w.prefs().setInt("Mode", 2);
    w.createObject("RoomConnection").addComponent<RoomConnection>().soloPort = taken;
  }));
  solo.manager->gameObject().setTag("MultiplayerObj");
  solo.world->runFrames(4);
  NetworkManager* m = NetworkManager::of(*solo.world);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->isHost());
  EXPECT_NE(m->boundPort(), taken);
  EXPECT_NE(solo.bikeOwnedBy(0), nullptr);
  EXPECT_TRUE(
      solo.world->log().contains("solo host on port " + std::to_string(taken), LogLevel::Warning));
  for (auto& e : solo.world->log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

}  // namespace
}  // namespace motorua
