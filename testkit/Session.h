#pragma once
// Devices and sessions: a device is one World (one phone) with a networking manager; a session
// is a host and any number of clients, each a device, talking over loopback UDP in this process.
// Set-up failures (a scene that does not load, a host that does not start, a client that never
// connects) throw KitError, which fails the test (or stops the benchmark) with the reason.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkObject.h"

namespace motorua::test {

struct KitError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// How a device's World is made.
struct DeviceSetup {
  std::string contentRoot = MOTORUA_CONTENT_DIR;
  std::string scene;                         // loaded at once when set
  double frameDelta = 1.0 / 60;              // seconds of the virtual clock per frame
  std::function<void(TypeRegistry&)> types;  // the component types the device knows
  std::function<void(World&)> prepare;       // after the scene, before the manager
  std::string playerTemplate;                // the manager's player object; empty: none
  std::string prefsPath;                     // the device's preference file; empty: in memory
};

/// One device: a World with a networking manager, the scene's own if it brings one, that
/// journals its session events.
class Device {
 public:
  explicit Device(const DeviceSetup& setup);
  virtual ~Device() = default;

  std::vector<std::string> events;  // "server-started", "connected 1", ...; outlives the World
  std::unique_ptr<World> world;
  NetworkManager* manager = nullptr;

  /// Hosts on the loopback address, on a free port; throws when the host does not start.
  void host(int maxConnections = 8);
  /// Joins the host at `port` (the connection completes while frames run).
  void join(int port);
  int port() const { return manager->boundPort(); }

  template <class T>
  std::vector<T*> all() const {
    return world->findObjectsOfType<T>(true);
  }
  /// The live copy of the object with this network id, or nullptr.
  NetworkObject* byId(std::uint32_t id) const;
  /// The live copy of the object spawned from `original` (on any device), or nullptr.
  GameObject* copyOf(const GameObject& original) const;
  NetworkObject* playerOf(std::uint64_t client) const;
  std::size_t countAlive(std::string_view tag) const;
};

/// Runs `step` until `done` holds, at most `maxSteps` times and 20 s of real time; false on
/// timeout.
bool runUntil(const std::function<bool()>& done, int maxSteps, const std::function<void()>& step);

/// Spawns `templ` on the host's device for `owner`; throws when the spawn is refused.
GameObject& spawnOn(Device& host, std::string_view templ, std::uint64_t owner, Vec3 position = {},
                    Quat rotation = Quat::identity(), bool asPlayerObject = false);

/// A host and its clients. `setup` makes every device; D is Device or a kind of it taking a
/// DeviceSetup. Frames run device by device in joining order.
template <class D = Device>
class BasicSession {
 public:
  DeviceSetup setup;
  std::vector<std::unique_ptr<D>> devices;
  std::function<void()> afterEachFrame;  // after every device's frame (a hand-made client's poll)

  D& host() { return *devices.at(0); }
  D& client(std::size_t i) { return *devices.at(i); }  // devices in joining order: 1 is the first

  D& startHost(int maxConnections = 8) { return startHost(setup, maxConnections); }
  D& startHost(const DeviceSetup& s, int maxConnections = 8) {
    devices.push_back(std::make_unique<D>(s));
    devices.back()->host(maxConnections);
    return *devices.back();
  }
  /// A client of the host; `waitConnected` runs frames until the host has accepted it.
  D& addClient(bool waitConnected = true) { return addClient(setup, waitConnected); }
  D& addClient(const DeviceSetup& s, bool waitConnected = true) {
    if (devices.empty()) throw KitError("a client needs a host first");
    devices.push_back(std::make_unique<D>(s));
    D& c = *devices.back();
    c.join(host().port());
    if (waitConnected && !pumpUntil([&] { return c.manager->isConnectedClient(); }))
      throw KitError("the client never connected");
    return c;
  }
  /// A host and `clients` connected clients.
  D& startSession(int clients) {
    D& h = startHost();
    for (int i = 0; i < clients; ++i) addClient();
    return h;
  }

  /// `frames` frames of every device.
  void pump(int frames = 1) {
    for (int i = 0; i < frames; ++i)
      for (auto& d : devices) {
        if (d) d->world->frame();
        if (afterEachFrame) afterEachFrame();
      }
  }
  /// Frames until `done` holds; bounded in frames and in real time (20 s), false on timeout.
  bool pumpUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    return runUntil(done, maxFrames, [this] { pump(); });
  }
  /// Frames long enough for a tick's changes to travel host <-> clients both ways.
  void settle() { pump(12); }
};

using Session = BasicSession<Device>;

}  // namespace motorua::test
