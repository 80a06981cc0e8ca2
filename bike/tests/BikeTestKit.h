#pragma once
// Fixtures for the bike tests: devices (Worlds) with the test track loaded, a chat panel and a
// chase camera that record what the bike gives them, a host that spawns bikes, and helpers that
// write the bike's input fields the way the driving controls do every frame.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bike/BikeTypes.h"
#include "bike/ManualGearShift.h"
#include "bike/MotoController.h"
#include "bike/MotoSuspensionManager.h"
#include "platform/core/World.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiTypes.h"

namespace motorua::test {

class RecordingChat : public ChatPanel {
 public:
  std::vector<std::string> lines;
  void MessageAppend(std::string_view line) override { lines.emplace_back(line); }
};

class TestChaseCamera : public ChaseCamera {};

/// One device: a World on the test track with a networking manager.
struct BikeDevice {
  std::unique_ptr<World> world;
  NetworkManager* manager = nullptr;
  RecordingChat* chat = nullptr;
  TestChaseCamera* camera = nullptr;

  explicit BikeDevice(const std::string& scene = "TestTrack") {
    world = std::make_unique<World>();
    registerPhysicsTypes(world->types());
    registerNetTypes(world->types());
    registerUiTypes(world->types());
    registerRenderTypes(world->types());
    registerBikeTypes(world->types());
    if (!scene.empty()) {
      bool loaded = world->loadSceneNow(scene);
      EXPECT_TRUE(loaded);
      if (!loaded)
        for (auto& e : world->log().entries()) ADD_FAILURE() << e.text;
      chat = &world->createObject("Console").addComponent<RecordingChat>();
      if (GameObject* cam = world->findWithTag("MainCamera"))
        camera = &cam->addComponent<TestChaseCamera>();
    }
    GameObject& net = world->createObject("NetworkManager");
    net.setTag("MultiplayerObj");
    manager = &net.addComponent<NetworkManager>();
  }

  ManualGearShift& hud() const {
    return *world->findWithTag("UI/UIMarcha")->getComponent<ManualGearShift>();
  }
  std::vector<MotoController*> bikes() const {
    std::vector<MotoController*> out;
    for (auto* m : world->findObjectsOfType<MotoController>(true))
      if (!m->isDestroyed() && !m->gameObject().isDestroyed()) out.push_back(m);
    return out;
  }
  MotoController* bikeOwnedBy(std::uint64_t client) const {
    for (auto* m : bikes())
      if (m->ownerClientId() == client) return m;
    return nullptr;
  }
};

/// Writes the input fields as the driving controls do: the acceleration into the field and,
/// published, into the replicated value.
inline void setInput(MotoController& m, float accel, float steer = 0, float lean = 0,
                     bool wheelie = false, bool stoppie = false) {
  m.customAccelerationAxis = accel;
  (void)m.rawCustomAccelerationAxis.set(accel);
  m.customSteerAxis = steer;
  (void)m.customLeanAxis.set(lean);
  m.wheelieInput = wheelie;
  m.stoppieInput = stoppie;
}

/// A host alone: the solo ride. Bikes it spawns are owned by this device.
class SoloBike : public ::testing::Test {
 protected:
  std::unique_ptr<BikeDevice> device;

  void SetUp() override {
    device = std::make_unique<BikeDevice>();
    device->manager->setConnectionData("127.0.0.1", 0);
    auto r = device->manager->startHost();
    ASSERT_TRUE(r.ok()) << r.error();
  }
  World& world() { return *device->world; }

  /// A bike owned by this device; `pinned` makes its bodies kinematic before anything moves.
  MotoController& spawn(Vec3 position = {0, 0.3f, 0}, Quat rotation = Quat::identity(),
                        bool pinned = false) {
    auto made = device->manager->spawnTemplate(TemplateRef{"Moto"}, 0, position, rotation, true);
    EXPECT_TRUE(made.ok()) << made.error();
    MotoController* m = made.value()->getComponent<MotoController>();
    if (pinned) pin(*m);
    world().frame();  // start
    return *m;
  }

  /// Runs frames for `seconds` of game time, writing the input before each frame.
  void ride(MotoController& m, double seconds, float accel, float steer = 0, float lean = 0,
            bool wheelie = false, bool stoppie = false,
            const std::function<bool()>& stop = nullptr) {
    double end = world().time() + seconds - 1e-9;
    while (world().time() < end) {
      setInput(m, accel, steer, lean, wheelie, stoppie);
      world().frame();
      if (stop && stop()) return;
    }
  }
  /// Runs frames until one more physics step has run; `before` runs before each frame.
  void untilStep(const std::function<void()>& before = nullptr) {
    std::uint64_t n = world().stepCount();
    while (world().stepCount() == n) {
      if (before) before();
      world().frame();
    }
  }
  /// Every rigid body of the bike becomes kinematic: it stays where the test puts it.
  static void pin(MotoController& m) {
    for (auto* rb : m.gameObject().getComponentsInChildren<Rigidbody>(true)) rb->setKinematic(true);
  }
  /// Full throttle (the joystick layout's +2) until the speed is reached; false on timeout.
  bool speedUpTo(MotoController& m, float speed, double maxSeconds = 10) {
    double end = world().time() + maxSeconds;
    while (world().time() < end) {
      if (m.GetSpeed() >= speed) return true;
      setInput(m, 2);
      world().frame();
    }
    return false;
  }
};

/// A host and one client over loopback, each with its own World.
class HostAndClient : public ::testing::Test {
 protected:
  std::unique_ptr<BikeDevice> host, client;
  int port = 0;

  void SetUp() override {
    host = std::make_unique<BikeDevice>();
    host->manager->setConnectionData("127.0.0.1", 0);
    auto r = host->manager->startHost();
    ASSERT_TRUE(r.ok()) << r.error();
    port = host->manager->boundPort();
    client = std::make_unique<BikeDevice>();
    client->manager->setConnectionData("127.0.0.1", port);
    auto c = client->manager->startClient();
    ASSERT_TRUE(c.ok()) << c.error();
    ASSERT_TRUE(pumpUntil([&] { return client->manager->isConnectedClient(); }));
  }
  void pump(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      host->world->frame();
      client->world->frame();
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
  MotoController& spawnFor(std::uint64_t clientId, Vec3 position) {
    auto made = host->manager->spawnTemplate(TemplateRef{"Moto"}, clientId, position,
                                             Quat::identity(), true);
    EXPECT_TRUE(made.ok()) << made.error();
    return *made.value()->getComponent<MotoController>();
  }
};

}  // namespace motorua::test
