#pragma once
// Fixtures for the crash tests: devices on the test track with the game's real content and a
// chase camera on the main camera, a host and a client over loopback, and a ride into the
// track's wall.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bike/BikeTypes.h"
#include "bike/MotoAnimController.h"
#include "bike/MotoController.h"
#include "controls/ControlsTypes.h"
#include "controls/MotoCamera.h"
#include "controls/MotoPerfectMouseLook.h"
#include "controls/TrocarCamera.h"
#include "platform/anim/AnimSystem.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/World.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiTypes.h"
#include "rider/MotoStatus.h"
#include "rider/RiderTypes.h"

namespace motorua::test {

/// One device on the test track.
struct CrashDevice {
  std::unique_ptr<World> world;
  NetworkManager* manager = nullptr;
  MotoCamera* chase = nullptr;

  explicit CrashDevice(std::string contentRoot = MOTORUA_CONTENT_DIR) {
    WorldOptions o;
    o.contentRoot = std::move(contentRoot);
    world = std::make_unique<World>(o);
    TypeRegistry& t = world->types();
    registerPhysicsTypes(t);
    registerNetTypes(t);
    registerUiTypes(t);
    registerRenderTypes(t);
    registerAnimTypes(t);
    registerCameraTypes(t);
    registerBikeTypes(t);
    registerControlsTypes(t);
    registerRiderTypes(t);
    bool loaded = world->loadSceneNow("TestTrack");
    EXPECT_TRUE(loaded);
    if (!loaded)
      for (auto& e : world->log().entries()) ADD_FAILURE() << e.text;
    GameObject* cam = world->findWithTag("MainCamera");
    cam->addComponent<MotoPerfectMouseLook>().autoRotate = true;
    chase = &cam->addComponent<MotoCamera>();
    GameObject& net = world->createObject("NetworkManager");
    net.setTag("MultiplayerObj");
    manager = &net.addComponent<NetworkManager>();
  }
  Ui& ui() { return world->systemOrAdd<Ui>(); }
  size_t errors() const {
    size_t n = 0;
    for (auto& e : world->log().entries()) n += e.level == LogLevel::Error;
    return n;
  }
};

/// The parts of one copy of a bike.
struct BikeParts {
  GameObject* root = nullptr;
  MotoController* moto = nullptr;
  MotoStatus* status = nullptr;
  MotoAnimController* rider = nullptr;
  explicit BikeParts(GameObject& bike)
      : root(&bike),
        moto(bike.getComponent<MotoController>()),
        status(bike.getComponent<MotoStatus>()),
        rider(bike.getComponentInChildren<MotoAnimController>(true)) {}
};

/// A host, and a client once asked for, each with a copy of the bikes the host spawns.
class CrashSession : public ::testing::Test {
 protected:
  std::unique_ptr<CrashDevice> host, client;

  void startHost() {
    host = std::make_unique<CrashDevice>();
    host->manager->setConnectionData("127.0.0.1", 0);
    auto r = host->manager->startHost();
    ASSERT_TRUE(r.ok()) << r.error();
  }
  void startClient() {
    client = std::make_unique<CrashDevice>();
    client->manager->setConnectionData("127.0.0.1", host->manager->boundPort());
    auto c = client->manager->startClient();
    ASSERT_TRUE(c.ok()) << c.error();
    ASSERT_TRUE(pumpUntil([&] { return client->manager->isConnectedClient(); }));
  }
  /// A bike owned by `owner` (0 the host, 1 the first client), started.
  GameObject& spawn(const char* templ, Vec3 at, std::uint64_t owner = 0) {
    auto made = host->manager->spawnTemplate(TemplateRef{templ}, owner, at, Quat::identity(), true);
    EXPECT_TRUE(made.ok()) << made.error();
    pump();
    return *made.value();
  }
  /// The copy of `bike` on `device`, once it has arrived.
  static GameObject* copyOn(CrashDevice& device, GameObject& bike) {
    std::uint32_t id = bike.getComponent<NetworkObject>()->networkId();
    for (auto* o : device.world->findObjectsOfType<NetworkObject>(true))
      if (o->networkId() == id && !o->isDestroyed()) return &o->gameObject();
    return nullptr;
  }
  void pump(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      if (host) host->world->frame();
      if (client) client->world->frame();
    }
  }
  bool pumpUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < until; ++i) {
      if (done()) return true;
      pump();
    }
    return done();
  }
  /// Holds the bike's on-screen throttle until it runs at `speed`, then lets go; the bike
  /// coasts into the wall 150 m ahead, for at most 4 s. Returns the frames ridden.
  int rideIntoTheWall(CrashDevice& device, BikeParts& bike, float speed = 10) {
    std::string forward = bike.root->name() + "/DrivingControls/Forward";
    EXPECT_TRUE(device.ui().press(forward).ok());
    int frames = 0;
    for (; frames < 1200 && bike.moto->GetSpeed() < speed; ++frames) pump();
    EXPECT_TRUE(device.ui().release(forward).ok());
    for (int coast = 0; coast < 240 && !bike.status->dislodged.value(); ++coast, ++frames) pump();
    return frames;
  }
};

}  // namespace motorua::test
