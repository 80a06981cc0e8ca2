// The session: starting and stopping it, the manager that owns it and the frame stages it runs
// in. The host's own client is started inside the start call, in the order a remote client sees:
// server started, client started, its player object, client connected. A session that ends,
// from inside or outside, takes its spawned objects with it, while scene-placed ones stay as
// plain local objects, so a scene can be played again without the network.

#include "platform/net/NetworkSystem.h"

#include <algorithm>

#include "platform/net/Transport.h"

namespace motorua {

namespace {

// With a limit of 4 connections the transport gets 6 slots, so a fifth client still reaches the
// server and can be told why it is refused.
constexpr std::size_t kSparePeers = 2;  // slots to accept and refuse clients over the limit

}  // namespace

// The tick hub is shared because tickHub() hands out copies of the pointer; a holder can still use
// the hub after this system is gone.
NetworkSystem::NetworkSystem(World& world)
    : world_(world), ticks_(std::make_shared<detail::TickHub>()) {
  listener_ = world_.content().addBuildListener([this](const BuiltObjects& b) { built(b); });
  // Made by the creation of a scene's first networked object: catch up with that scene.
  if (const BuiltObjects* b = world_.content().currentBuild(); b && !b->sceneName.empty())
    built(*b);
}

// Only takes leave of the peers: unlike shutdown() it raises no manager events and destroys no
// objects. The listener goes first, since its callback captures this.
NetworkSystem::~NetworkSystem() {
  world_.content().removeBuildListener(listener_);
  if (transport_) {
    for (std::uint32_t i = 0; i < peers_.size(); ++i)
      if (peers_[i].connected)
        transport_->disconnect(i, std::uint32_t(wire::Reason::Shutdown), true);
    transport_->flush();
  }
}

int NetworkSystem::boundPort() const {
  return transport_ ? transport_->boundPort() : 0;
}

// The host's own client has no entry in peers_, so it is added by hand: a host with two accepted
// remote clients reports 3. Peers that are connected but not yet accepted do not count, and on a
// client, where peers_ holds the server, the result is 0.
std::size_t NetworkSystem::connectedClientCount() const {
  std::size_t n = role_ == Role::Host ? 1 : 0;
  if (isServer())
    for (auto& p : peers_) n += p.accepted ? 1 : 0;
  return n;
}

NetworkObject* NetworkSystem::playerObjectOf(std::uint64_t clientId) const {
  auto it = playerObjects_.find(clientId);
  return it == playerObjects_.end() ? nullptr : it->second.get();
}

NetworkObject* NetworkSystem::findObject(std::uint32_t netId) const {
  auto it = byNetId_.find(netId);
  return it == byNetId_.end() ? nullptr : it->second;
}

// Drops back to 0 when teardown() lets the transport go, whereas the totals in sentMessages_ stay.
std::uint64_t NetworkSystem::bytesSent() const {
  return transport_ ? transport_->bytesSent() : 0;
}
std::uint64_t NetworkSystem::bytesReceived() const {
  return transport_ ? transport_->bytesReceived() : 0;
}
net::SentTraffic NetworkSystem::sentTraffic() const {
  return transport_ ? transport_->sentTraffic() : net::SentTraffic{};
}

std::string NetworkSystem::clientName(std::uint64_t id) {
  return "client " + std::to_string(id);
}

// ---- manager ----

void NetworkSystem::adoptManager(NetworkManager& m) {
  NetworkManager* old = manager_.get();
  if (old == &m) return;
  if (old && !old->isDestroyed()) {
    // Never keep a stale manager (and its subscribers) next to the new one.
    shutdown();
    world_.destroy(old->gameObject());
  }
  // Assigned only after shutdown(), because raise() reads manager_: the stop events of the old
  // session must reach the old manager's subscribers.
  manager_ = &m;
}

void NetworkSystem::releaseManager(NetworkManager& m) {
  // A manager that has already been replaced must not end its successor's session.
  if (manager_.get() != &m) return;
  shutdown();
  manager_.reset();
}

namespace {

// Relay data when it is set, else the connection data.
Result<std::unique_ptr<net::Transport>> openTransport(const NetworkManager& m,
                                                      NetworkSystem::Role role,
                                                      std::size_t maxPeers) {
  const RelayData& r = m.relayData();
  if (r.isSet()) {
    if (r.connectionType != "dtls")
      return Error{"relay connection type '" + r.connectionType + "' is not supported"};
    net::RelayEndpoint e;
    e.address = r.host;
    // Clamped before the cast, which would otherwise wrap 65616 to port 80. A negative port
    // becomes 0, which the relay transport refuses as an unknown address.
    e.port = std::uint16_t(std::clamp(r.port, 0, 65535));
    e.identity = r.connectionData;
    e.key.assign(r.key.begin(), r.key.end());
    // A client passes its wire version as ENet connect data, so the version arrives with the
    // connection request, ahead of any message.
    return role == NetworkSystem::Role::Client
               ? net::Transport::connectViaRelay(e, wire::kWireVersion)
               : net::Transport::listenViaRelay(e, maxPeers);
  }
  const ConnectionData& cd = m.connectionData;
  if (role == NetworkSystem::Role::Client)
    return net::Transport::connect(cd.address, std::uint16_t(cd.port), wire::kWireVersion);
  const std::string& bindAt = cd.listenAddress.empty() ? cd.address : cd.listenAddress;
  return net::Transport::listen(bindAt, std::uint16_t(cd.port), maxPeers);
}

}  // namespace

Result<void> NetworkSystem::start(Role role, NetworkManager& m) {
  if (role_ != Role::None) return Error{"a network session is already running"};
  if (manager_.get() != &m) adoptManager(m);
  const ConnectionData& cd = m.connectionData;
  // openTransport() narrows this port to 16 bits without a check of its own, so the range has to
  // be settled here.
  if (cd.port < 0 || cd.port > 65535) return Error{"port out of range"};
  std::size_t slots = std::size_t(std::clamp(m.maxConnections, 0, 4000)) + kSparePeers;
  // Opened before any session state changes: on failure role_ is still None and there is nothing
  // to undo, though the manager stays adopted.
  auto t = openTransport(m, role, role == Role::Client ? 1 : slots);
  if (!t) return Error{t.error()};
  return start(role, m, std::move(t.value()));
}

Result<void> NetworkSystem::start(Role role, NetworkManager& m,
                                  std::unique_ptr<net::Transport> transport) {
  // Checked again because callers with their own transport enter here directly.
  if (role_ != Role::None) return Error{"a network session is already running"};
  if (role == Role::None || !transport)
    return Error{"a network session needs a role and a transport"};
  if (manager_.get() != &m) adoptManager(m);
  tickRate_ = std::clamp(m.tickRate, 1, 240);
  maxConnections_ = std::size_t(std::clamp(m.maxConnections, 0, 4000));
  disconnectReason_.clear();
  tickAcc_ = 0;
  clientWarnings_ = 0;
  transport_ = std::move(transport);
  if (role == Role::Client) {
    peers_.assign(1, Peer{});
    role_ = Role::Client;
    connected_ = welcomed_ = false;
    localClientId_ = 0;
    raise([](NetworkManager& mm) { mm.onClientStarted.invoke(); });
    return {};
  }
  // Entries are indexed by transport peer, so the count has to match the slots the other overload
  // opens the transport with.
  peers_.assign(maxConnections_ + kSparePeers, Peer{});
  role_ = role;
  localClientId_ = NetworkObject::kServerClientId;
  // Id 0 belongs to the host's own client, so remote clients are numbered from 1. Net ids start at
  // 1 too, as teardown() writes 0 into objects that leave the session.
  nextClientId_ = 1;
  nextNetId_ = 1;
  // A copy, so the loop holds even if spawning changes the scene list.
  std::vector<NetworkObject*> scene = sceneObjects_;
  for (auto* o : scene)
    if (!o->isSpawned()) (void)spawn(*o, NetworkObject::kServerClientId, false, true);
  raise([](NetworkManager& mm) { mm.onServerStarted.invoke(); });
  // An onServerStarted handler may have called shutdown(), which puts role_ back to None; the
  // host's client must not start in a session that is over.
  if (role == Role::Host && role_ == Role::Host) {
    raise([](NetworkManager& mm) { mm.onClientStarted.invoke(); });
    connected_ = welcomed_ = true;
    spawnPlayerObject(0);
    if (role_ == Role::Host) raise([](NetworkManager& mm) { mm.onClientConnected.invoke(0); });
  }
  return {};
}

// Ends the session without raising events; shutdown() and connectionLost() raise them afterwards,
// so handlers find role_ at None and may start a new session.
void NetworkSystem::teardown() {
  if (transport_) {
    if (isServer()) {
      for (std::uint32_t i = 0; i < peers_.size(); ++i)
        if (peers_[i].connected)
          transport_->disconnect(i, std::uint32_t(wire::Reason::Shutdown), true);
    } else if (role_ == Role::Client) {
      transport_->disconnect(0, std::uint32_t(wire::Reason::None), true);
    }
    // Pushes the goodbyes out before the transport that carries them is destroyed.
    transport_->flush();
    transport_.reset();
  }
  // Spawned objects go with the session; scene-placed ones stay as plain local objects.
  std::vector<NetworkObject*> all = spawned_;
  for (auto* o : all) {
    bool dynamic = !o->isSceneObject();
    // Scene-placed objects live on, so their ownership and remote driving are undone here as well,
    // not just for those about to be destroyed.
    o->netId_ = 0;
    o->owner_ = NetworkObject::kServerClientId;
    o->playerObject_ = false;
    o->gameObject().setRemotelyDriven(false);
    if (dynamic) {
      o->despawning_ = true;
      world_.destroy(o->gameObject());
    }
  }
  spawned_.clear();
  byNetId_.clear();
  playerObjects_.clear();
  peerOfClient_.clear();
  peers_.clear();
  clearDirty();
  role_ = Role::None;
  connected_ = welcomed_ = false;
  localClientId_ = 0;
}

void NetworkSystem::shutdown() {
  if (role_ == Role::None) return;
  // Read before teardown() clears role_. A host gets both events with true, client first and
  // server second, the reverse of the start.
  bool wasHost = role_ == Role::Host;
  bool wasServer = isServer();
  bool wasClient = isClient();
  teardown();
  if (wasClient) raise([&](NetworkManager& m) { m.onClientStopped.invoke(wasHost); });
  if (wasServer) raise([&](NetworkManager& m) { m.onServerStopped.invoke(wasHost); });
}

void NetworkSystem::connectionLost() {
  // Saved because teardown() zeroes it and the disconnect event still has to name this client.
  std::uint64_t id = localClientId_;
  teardown();
  raise([&](NetworkManager& m) { m.onClientDisconnected.invoke(id); });
  raise([](NetworkManager& m) { m.onClientStopped.invoke(false); });
}

void NetworkSystem::onStage(Stage s) {
  switch (s) {
    case Stage::NetworkReceive:
      if (transport_) receive();
      interpolate();
      break;
    case Stage::NetworkTick: {
      if (role_ == Role::None || !welcomed_) {
        tickAcc_ = 0;
        break;
      }
      double interval = 1.0 / tickRate_;
      // Unscaled time keeps the tick rate independent of the game's time scale. The remainder
      // carries over: at 30 ticks a second and 20 ms frames, the second frame reaches 40 ms, ticks
      // and leaves 6.7 ms.
      tickAcc_ += world_.unscaledDeltaTime();
      // The tolerance absorbs rounding, so two frames of 1/60 s that sum to a hair under 1/30 s
      // still tick on time.
      if (tickAcc_ + 1e-9 < interval) break;
      tickAcc_ -= interval;
      // After a 100 ms frame at 30 ticks a second, 66.7 ms would remain, more than one interval,
      // and is dropped.
      if (tickAcc_ > interval) tickAcc_ = 0;  // after a long frame, one tick, not a burst
      tick();
      break;
    }
    case Stage::NetworkSend:
      if (transport_) transport_->flush();
      break;
    default:
      break;
  }
}

void NetworkSystem::sendToPeer(std::uint32_t peer, wire::Channel ch, const wire::Writer& w,
                               std::size_t poseBytes) {
  // The empty check also protects the read of the first byte below, which holds the message type.
  if (!transport_ || w.size() == 0) return;
  transport_->send(peer, std::uint8_t(ch), w.bytes(), ch == wire::Channel::Reliable);
  SentMessages& s = sentMessages_;
  switch (wire::MsgType(w.bytes()[0])) {
    case wire::MsgType::Transforms:
      s.poses += w.size();
      break;
    case wire::MsgType::Update:
      s.poses += poseBytes;
      // A 120-byte update with 80 pose bytes adds 80 to poses and 40 to vars, the message's own
      // overhead included. poseBytes must not exceed the size, or the unsigned subtraction wraps.
      s.vars += w.size() - poseBytes;
      break;
    case wire::MsgType::Vars:
      s.vars += w.size();
      break;
    case wire::MsgType::ServerCall:
      s.calls += w.size();
      break;
    case wire::MsgType::Spawn:
    case wire::MsgType::Despawn:
      s.objects += w.size();
      break;
    default:
      s.session += w.size();
      break;
  }
}

void NetworkSystem::warnPeer(Peer* p, const std::string& text) {
  // Bounded: a hostile peer must not grow the log without end.
  int& n = p ? p->warnings : clientWarnings_;
  if (n > kMaxWarningsPerPeer) return;
  std::string from = p ? clientName(p->clientId) : std::string("the server");
  // Messages 1 to 32 are logged with their text, the 33rd logs this notice instead, and later ones
  // return above.
  if (++n > kMaxWarningsPerPeer)
    world_.log().warning("network: further dropped messages from " + from + " are not logged");
  else
    world_.log().warning("network: dropped a message from " + from + ": " + text);
}

}  // namespace motorua
