/*
 * Builds one device's world with its network manager, runs it as host or client, and looks up
 * networked objects in it. The constructor hands over the types before loading the scene, and runs
 * `prepare` before looking for a manager, so one added there is used too. Setup and start failures
 * throw KitError, while the lookups return null. A network id ties an object on one device to its
 * copy on another.
 */
#include "testkit/Session.h"

#include <chrono>

namespace motorua::test {

Device::Device(const DeviceSetup& setup) {
  WorldOptions o;
  o.contentRoot = setup.contentRoot;
  o.frameDelta = setup.frameDelta;
  o.prefsPath = setup.prefsPath;
  world = std::make_unique<World>(o);
  if (setup.types) setup.types(world->types());
  if (!setup.scene.empty() && !world->loadSceneNow(setup.scene)) {
    std::string why = "scene " + setup.scene + " did not load:";
    for (auto& e : world->log().entries()) why += "\n  " + e.text;
    throw KitError(why);
  }
  if (setup.prepare) setup.prepare(*world);
  manager = NetworkManager::of(*world);  // a scene that brings its own keeps it
  if (!manager) manager = &world->createObject("NetworkManager").addComponent<NetworkManager>();
  // An empty name leaves the manager's own playerPrefab in place.
  if (!setup.playerTemplate.empty()) manager->playerPrefab = TemplateRef{setup.playerTemplate};
  auto& m = *manager;
  // These callbacks capture `this`, so the Device must stay at its address while the manager can
  // call them. They append in call order; client 1 connecting gives "connected 1".
  m.onServerStarted.add([this] { events.push_back("server-started"); });
  m.onServerStopped.add(
      [this](bool h) { events.push_back(h ? "server-stopped(host)" : "server-stopped"); });
  m.onClientStarted.add([this] { events.push_back("client-started"); });
  m.onClientStopped.add(
      [this](bool h) { events.push_back(h ? "client-stopped(host)" : "client-stopped"); });
  m.onClientConnected.add(
      [this](std::uint64_t id) { events.push_back("connected " + std::to_string(id)); });
  m.onClientDisconnected.add(
      [this](std::uint64_t id) { events.push_back("disconnected " + std::to_string(id)); });
}

void Device::host(int maxConnections) {
  manager->maxConnections = maxConnections;
  // Port 0 leaves the choice to the system; port() then gives the number to pass to join().
  manager->setConnectionData("127.0.0.1", 0);
  auto r = manager->startHost();
  if (!r.ok()) throw KitError("the host did not start: " + r.error());
  if (port() <= 0) throw KitError("the host has no port");
}

void Device::join(int port) {
  manager->setConnectionData("127.0.0.1", port);
  // Success means the client started; the connection itself is not checked here.
  auto r = manager->startClient();
  if (!r.ok()) throw KitError("the client did not start: " + r.error());
}

NetworkObject* Device::byId(std::uint32_t id) const {
  for (auto* o : all<NetworkObject>())
    if (o->networkId() == id && !o->isDestroyed()) return o;
  return nullptr;
}

GameObject* Device::copyOf(const GameObject& original) const {
  auto* no = original.getComponent<NetworkObject>();
  // Null covers both an original without a NetworkObject and a copy that is not here yet or is
  // destroyed, so a test can poll this.
  NetworkObject* copy = no ? byId(no->networkId()) : nullptr;
  return copy ? &copy->gameObject() : nullptr;
}

NetworkObject* Device::playerOf(std::uint64_t client) const {
  for (auto* o : all<NetworkObject>())
    if (o->isPlayerObject() && o->ownerClientId() == client && !o->isDestroyed()) return o;
  return nullptr;
}

std::size_t Device::countAlive(std::string_view tag) const {
  std::size_t n = 0;
  for (auto* o : all<NetworkObject>())
    if (o->gameObject().tag() == tag && !o->isDestroyed()) ++n;
  return n;
}

GameObject& spawnOn(Device& host, std::string_view templ, std::uint64_t owner, Vec3 position,
                    Quat rotation, bool asPlayerObject) {
  auto made = host.manager->spawnTemplate(TemplateRef{std::string(templ)}, owner, position,
                                          rotation, asPlayerObject);
  if (!made.ok()) throw KitError("no " + std::string(templ) + ": " + made.error());
  return *made.value();
}

bool runUntil(const std::function<bool()>& done, int maxSteps, const std::function<void()>& step) {
  // The wall-clock cap is tested between steps, so it cannot interrupt a step that hangs.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int i = 0; i < maxSteps && std::chrono::steady_clock::now() < until; ++i) {
    if (done()) return true;
    step();
  }
  // The last step may have met the condition, so it is tested once more; with maxSteps 0 this is
  // the sole test.
  return done();
}

}  // namespace motorua::test
