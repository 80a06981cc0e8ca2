#pragma once
// Fixtures for the rider tests: the real content, with the default bike carrying the crash flag
// the rider reads, devices that host or join a session over loopback, and handles on the
// rider's parts.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "bike/BikeTypes.h"
#include "bike/CrashState.h"
#include "bike/HandController.h"
#include "bike/MotoAnimController.h"
#include "bike/MotoController.h"
#include "bike/MotoProceduralIKHandler.h"
#include "bike/RiderCounterSteerLean.h"
#include "bike/tests/BikeTestKit.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/input/Input.h"

namespace motorua::test {

/// The crash state as the rider sees it; the crash detection itself is not part of these tests.
class TestCrashState : public CrashState {};

/// The game's content, linked into a temporary root, where the default bike's root also carries
/// the crash state and the rider's counter-steer lean.
struct RiderContent {
  ContentDir dir;
  RiderContent() {
    namespace fs = std::filesystem;
    fs::path real = MOTORUA_CONTENT_DIR;
    // The temporary root has its own scenes/ and templates/; their files are linked one by one.
    for (auto& e : fs::directory_iterator(real)) {
      fs::path name = e.path().filename();
      if (!fs::exists(dir.root / name)) {
        fs::create_symlink(e.path(), dir.root / name);
        continue;
      }
      for (auto& f : fs::directory_iterator(e.path()))
        fs::create_symlink(f.path(), dir.root / name / f.path().filename());
    }
    // The default bike with a crash state on its root (the crash-state component comes later).
    std::ifstream in(real / "templates" / "Moto.json");
    std::string moto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string list = "\"components\": [";
    size_t at = moto.find(list);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) moto.insert(at + list.size(), R"({"type": "MotoStatus"}, )");
    fs::remove(dir.root / "templates" / "Moto.json");
    dir.write("templates/Moto.json", moto);
  }
};

/// One device on the test track.
struct RiderDevice {
  std::unique_ptr<World> world;
  NetworkManager* manager = nullptr;

  RiderDevice(const RiderContent& content, double frameDelta = 1.0 / 60) {
    WorldOptions o;
    o.contentRoot = content.dir.path();
    o.frameDelta = frameDelta;
    world = std::make_unique<World>(o);
    registerPhysicsTypes(world->types());
    registerNetTypes(world->types());
    registerUiTypes(world->types());
    registerRenderTypes(world->types());
    registerBikeTypes(world->types());
    world->types().add<TestCrashState>("MotoStatus");
    bool loaded = world->loadSceneNow("TestTrack");
    EXPECT_TRUE(loaded);
    if (!loaded)
      for (auto& e : world->log().entries()) ADD_FAILURE() << e.text;
    world->createObject("Console").addComponent<RecordingChat>();
    if (GameObject* cam = world->findWithTag("MainCamera")) cam->addComponent<TestChaseCamera>();
    GameObject& net = world->createObject("NetworkManager");
    net.setTag("MultiplayerObj");
    manager = &net.addComponent<NetworkManager>();
  }
  Input& input() { return world->systemOrAdd<Input>(); }
};

/// The parts of one copy of a rider bike.
struct RiderParts {
  MotoController* moto = nullptr;
  CrashState* status = nullptr;
  MotoAnimController* anim = nullptr;
  MotoProceduralIKHandler* ik = nullptr;

  explicit RiderParts(GameObject& bike) {
    moto = bike.getComponent<MotoController>();
    status = bike.getComponent<CrashState>();
    anim = bike.getComponentInChildren<MotoAnimController>(true);
    ik = bike.getComponentInChildren<MotoProceduralIKHandler>(true);
  }
  GameObject& rider() const { return anim->gameObject(); }
  Transform& find(const char* path) const {
    Transform* t = rider().transform().find(path);
    if (!t) throw MissingReference(std::string("no ") + path + " under the rider");
    return *t;
  }
  /// A bone anywhere under the rider, by name.
  Transform& bone(std::string_view name) const { return *findIn(rider().transform(), name); }
  static Transform* findIn(Transform& t, std::string_view name) {
    if (t.gameObject().name() == name) return &t;
    for (Transform* c : t.children())
      if (Transform* f = findIn(*c, name)) return f;
    return nullptr;
  }
  Transform& chestTarget() const { return find("Rig/Targets/ChestTarget"); }
  Transform& headTarget() const { return find("Rig/Targets/HeadTarget"); }
};

/// A host and a client over loopback, each with a copy of the host's rider bike.
class RiderSession : public ::testing::Test {
 protected:
  RiderContent content;
  std::unique_ptr<RiderDevice> host, client;
  GameObject* bike = nullptr;  // the host's copy, owned by the host

  void startHost(double frameDelta = 1.0 / 60) {
    host = std::make_unique<RiderDevice>(content, frameDelta);
    host->manager->setConnectionData("127.0.0.1", 0);
    auto r = host->manager->startHost();
    ASSERT_TRUE(r.ok()) << r.error();
  }
  void startClient() {
    client = std::make_unique<RiderDevice>(content);
    client->manager->setConnectionData("127.0.0.1", host->manager->boundPort());
    auto c = client->manager->startClient();
    ASSERT_TRUE(c.ok()) << c.error();
    ASSERT_TRUE(pumpUntil([&] { return client->manager->isConnectedClient(); }));
  }
  GameObject& spawn(const char* templ = "Moto", Vec3 at = {0, 0.3f, 0}) {
    auto made = host->manager->spawnTemplate(TemplateRef{templ}, 0, at, Quat::identity(), true);
    EXPECT_TRUE(made.ok()) << made.error();
    bike = made.value();
    host->world->frame();
    return *bike;
  }
  /// The client's copy of the host's bike, once it has arrived.
  GameObject* remoteBike() {
    if (!client || !bike) return nullptr;
    std::uint32_t id = bike->getComponent<NetworkObject>()->networkId();
    for (auto* o : client->world->findObjectsOfType<NetworkObject>(true))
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
  /// Frames long enough for a tick's changes to reach the client.
  void settle() { pump(12); }
};

// Holds the bike's body at a set forward speed, so the rider reads an exact speed. Created
// before the bike, it runs before the rider in every frame.
class SpeedPin : public Component {
 public:
  Ref<Rigidbody> body;
  float forwardSpeed = 0;
  void onFrame() override {
    if (Rigidbody* b = body.get()) b->setVelocity(b->transform().forward() * forwardSpeed);
  }
};

/// A host and a client with the host's bike held at a set speed: its own simulation is off,
/// since it would overwrite what the tests write in its place.
class PinnedRiderSession : public RiderSession {
 protected:
  std::unique_ptr<RiderParts> ownerParts, remoteParts;
  SpeedPin* pin = nullptr;

  void SetUp() override {
    startHost();
    startClient();
    pin = &host->world->createObject("SpeedPin").addComponent<SpeedPin>();
    spawn("Moto", {0, 0.3f, -80});
    ASSERT_TRUE(pumpUntil([&] { return remoteBike() != nullptr; }));
    ownerParts = std::make_unique<RiderParts>(*bike);
    remoteParts = std::make_unique<RiderParts>(*remoteBike());
    ownerParts->moto->setEnabled(false);
    ownerParts->moto->rb->setKinematic(true);
    pin->body = ownerParts->moto->rb;
    settle();
  }
};

}  // namespace motorua::test
