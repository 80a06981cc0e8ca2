#pragma once
// GoogleTest fixtures of the game layer: a solo ride, and a session whose devices are game
// devices, with a bike per player.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "testkit/game/Bikes.h"

namespace motorua::test {

/// A host alone on the test track: the solo ride. Bikes it spawns are owned by this device.
class SoloBike : public ::testing::Test {
 protected:
  std::unique_ptr<GameDevice> device;

  void SetUp() override {
    device = std::make_unique<GameDevice>();
    device->host();
  }
  World& world() { return *device->world; }

  /// A started bike owned by this device; `pinned` makes its bodies kinematic before anything
  /// moves.
  MotoController& spawn(Vec3 position = {0, 0.3f, 0}, Quat rotation = Quat::identity(),
                        bool pinned = false) {
    MotoController& m = spawnBike(*device, 0, position, rotation);
    if (pinned) pin(m);
    world().frame();  // start
    return m;
  }
  void ride(MotoController& m, double seconds, const BikeInput& in,
            const std::function<bool()>& stop = nullptr) {
    test::ride(world(), m, seconds, in, stop);
  }
  bool speedUpTo(MotoController& m, float speed, double maxSeconds = 10) {
    return test::speedUpTo(world(), m, speed, maxSeconds);
  }
  void untilStep(const std::function<void()>& before = nullptr) {
    test::untilStep(world(), before);
  }
};

/// A host and clients over loopback, each a game device on the test track (change
/// `session.setup` before starting for another scene or content). `host` and `client` point at
/// the first two devices; `session.addClient()` and `session.client(i)` reach more.
class BikeSession : public ::testing::Test {
 protected:
  BasicSession<GameDevice> session;
  GameDevice* host = nullptr;
  GameDevice* client = nullptr;

  BikeSession() { session.setup = gameSetup(); }

  /// The host alone, then with one client.
  void startHost() { host = &session.startHost(); }
  void startClient() { client = &session.addClient(); }
  void startHostAndClient() {
    startHost();
    startClient();
  }
  void pump(int frames = 1) { session.pump(frames); }
  bool pumpUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    return session.pumpUntil(done, maxFrames);
  }
  void settle() { session.settle(); }
  /// A bike for `player`, spawned by the host.
  MotoController& spawnFor(std::uint64_t player, Vec3 position, std::string_view templ = "Moto") {
    return spawnBike(*host, player, position, Quat::identity(), templ);
  }
};

/// BikeSession with the host and one client started.
class HostAndClient : public BikeSession {
 protected:
  void SetUp() override { startHostAndClient(); }
};

/// A host and a client on the rider's content (the default bike with its crash state),
/// each with a copy of the host's rider bike once `spawn` has run.
class RiderSession : public BikeSession {
 protected:
  ContentDir content;
  GameObject* bike = nullptr;  // the host's copy, owned by the host

  RiderSession() {
    writeRiderContent(content);
    session.setup = riderSetup(content);
  }
  ~RiderSession() override { session.devices.clear(); }  // the Worlds go before their content
  /// The host's bike, started.
  GameObject& spawn(Vec3 at = {0, 0.3f, 0}, std::string_view templ = "RiderMoto") {
    bike = &spawnFor(0, at, templ).gameObject();
    host->world->frame();
    return *bike;
  }
  /// The client's copy of the host's bike, once it has arrived.
  GameObject* remoteBike() { return client && bike ? client->copyOf(*bike) : nullptr; }
};

/// A host and a client with the host's rider bike held at a set speed: its own simulation is
/// off, since it would overwrite what the tests write in its place.
class PinnedRiderSession : public RiderSession {
 protected:
  std::unique_ptr<RiderParts> ownerParts, remoteParts;
  SpeedPin* pin = nullptr;

  void SetUp() override {
    startHostAndClient();
    pin = &host->world->createObject("SpeedPin").addComponent<SpeedPin>();
    spawn({0, 0.3f, -80});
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
