/*
 * Forwards session calls from a component to the World's NetworkSystem, which holds the running
 * state; the manager itself keeps settings, relay data and event lists. onCreate registers it with
 * that system, onStart may open a host, and onDestroy releases it. Role queries answer true only
 * for the manager the system currently holds, while the id, port, reason and player lookups pass
 * straight through. Tick subscriptions hold their hub weakly, so either side may go first.
 */
#include "platform/net/NetworkManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/net/NetworkSystem.h"

namespace motorua {

// Drops the subscription held so far before taking the other's. Zeroing the source id keeps its
// destructor from removing the handler that has just moved here; the move constructor relies on
// this too.
TickSubscription& TickSubscription::operator=(TickSubscription&& o) noexcept {
  if (this != &o) {
    reset();
    hub_ = std::move(o.hub_);
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

void TickSubscription::reset() {
  // An expired hub took its handlers with it, so there is nothing left to remove.
  if (auto h = hub_.lock(); h && id_) h->remove(id_);
  hub_.reset();
  id_ = 0;
}

TickSubscription subscribeNetworkTick(Component& owner, std::function<void()> fn) {
  // Adds the system when it is missing, so a component may subscribe before a session has started.
  auto hub = owner.world().systemOrAdd<NetworkSystem>().tickHub();
  std::uint64_t id = hub->add(owner, std::move(fn));
  return TickSubscription(hub, id);
}

NetworkManager* NetworkManager::of(World& world) {
  // Looks the system up without adding it, so asking for the manager leaves the World unchanged.
  auto* s = world.system<NetworkSystem>();
  return s ? s->manager() : nullptr;
}

void NetworkManager::onCreate() {
  gameObject().setTag("MultiplayerObj");
  world().markPersistent(gameObject());
  world().systemOrAdd<NetworkSystem>().adoptManager(*this);
}

void NetworkManager::onStart() {
  if (!startHostOnStart || isListening()) return;
  if (auto r = startHost(); !r) log().error("network: the host did not start: " + r.error());
}

void NetworkManager::onDestroy() {
  if (auto* s = world().system<NetworkSystem>()) s->releaseManager(*this);
}

void NetworkManager::setConnectionData(std::string address, int port, std::string listenAddress) {
  connectionData.address = std::move(address);
  connectionData.port = port;
  connectionData.listenAddress = std::move(listenAddress);
}

namespace {
// Adds the system on first use, so even a const query such as isHost() can create it.
NetworkSystem& sys(const NetworkManager& m) {
  return m.world().systemOrAdd<NetworkSystem>();
}
}  // namespace

Result<void> NetworkManager::startHost() {
  return sys(*this).start(NetworkSystem::Role::Host, *this);
}
Result<void> NetworkManager::startServer() {
  return sys(*this).start(NetworkSystem::Role::Server, *this);
}
Result<void> NetworkManager::startClient() {
  return sys(*this).start(NetworkSystem::Role::Client, *this);
}
void NetworkManager::shutdown() {
  NetworkSystem& s = sys(*this);
  // A manager the system does not hold cannot stop another manager's session.
  if (s.manager() == this) s.shutdown();
}

bool NetworkManager::isServer() const {
  return sys(*this).manager() == this && sys(*this).isServer();
}
bool NetworkManager::isHost() const {
  return sys(*this).manager() == this && sys(*this).isHost();
}
bool NetworkManager::isClient() const {
  return sys(*this).manager() == this && sys(*this).isClient();
}
bool NetworkManager::isListening() const {
  return sys(*this).manager() == this && sys(*this).role() != NetworkSystem::Role::None;
}
bool NetworkManager::isConnectedClient() const {
  return sys(*this).manager() == this && sys(*this).isConnectedClient();
}
std::uint64_t NetworkManager::localClientId() const {
  // No check for the held manager here: each manager in a World gets the same answer.
  return sys(*this).localClientId();
}
int NetworkManager::boundPort() const {
  return sys(*this).boundPort();
}
const std::string& NetworkManager::disconnectReason() const {
  return sys(*this).disconnectReason();
}
NetworkObject* NetworkManager::playerObjectOf(std::uint64_t clientId) const {
  return sys(*this).playerObjectOf(clientId);
}
std::size_t NetworkManager::connectedClientCount() const {
  return sys(*this).connectedClientCount();
}

Result<GameObject*> NetworkManager::spawnTemplate(const TemplateRef& t, std::uint64_t ownerClientId,
                                                  Vec3 position, Quat rotation,
                                                  bool asPlayerObject) {
  return sys(*this).spawnTemplate(t, ownerClientId, position, rotation, asPlayerObject);
}

void registerNetTypes(TypeRegistry& types) {
  types.add<NetworkManager>("NetworkManager");
  types.add<NetworkObject>("NetworkObject");
  types.add<NetworkTransform>("NetworkTransform");
}

}  // namespace motorua
