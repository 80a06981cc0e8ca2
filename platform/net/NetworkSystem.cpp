#include "platform/net/NetworkSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Content.h"
#include "platform/core/TypeRegistry.h"
#include "platform/net/Transport.h"

namespace motorua {

namespace detail {

std::uint64_t TickHub::add(Component& owner, std::function<void()> fn) {
  subs_.push_back({++last_, Ref<Component>(owner), std::move(fn)});
  return last_;
}

void TickHub::remove(std::uint64_t id) {
  for (auto& s : subs_)
    if (s.id == id) s.fn = nullptr;
  if (depth_ == 0) std::erase_if(subs_, [](const Sub& s) { return !s.fn; });
}

void TickHub::raise(World& world) {
  ++depth_;
  std::size_t n = subs_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = subs_[i].owner.get();
    if (!subs_[i].fn || !c || c->isDestroyed()) continue;
    auto fn = subs_[i].fn;  // the handler may unsubscribe itself
    world.guarded("network tick", c, fn);
  }
  if (--depth_ == 0) std::erase_if(subs_, [](const Sub& s) { return !s.fn || !s.owner.get(); });
}

std::size_t TickHub::size() const {
  std::size_t n = 0;
  for (auto& s : subs_) n += s.fn && s.owner.get() ? 1 : 0;
  return n;
}

}  // namespace detail

namespace {

std::uint32_t fnv1a(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

std::string clientName(std::uint64_t id) {
  return "client " + std::to_string(id);
}

constexpr std::size_t kSparePeers = 2;  // slots to accept and refuse clients over the limit
constexpr int kMaxEventsPerFrame = 4096;

}  // namespace

NetworkSystem::NetworkSystem(World& world)
    : world_(world), ticks_(std::make_shared<detail::TickHub>()) {
  listener_ = world_.content().addBuildListener([this](const BuiltObjects& b) { built(b); });
  // Made by the creation of a scene's first networked object: catch up with that scene.
  if (const BuiltObjects* b = world_.content().currentBuild(); b && !b->sceneName.empty())
    built(*b);
}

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

std::uint64_t NetworkSystem::bytesSent() const {
  return transport_ ? transport_->bytesSent() : 0;
}
std::uint64_t NetworkSystem::bytesReceived() const {
  return transport_ ? transport_->bytesReceived() : 0;
}

template <class F>
void NetworkSystem::raise(F&& f) {
  NetworkManager* m = manager_.get();
  if (!m) return;
  world_.guarded("network event", m, [&] { f(*m); });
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
  manager_ = &m;
}

void NetworkSystem::releaseManager(NetworkManager& m) {
  if (manager_.get() != &m) return;
  shutdown();
  manager_.reset();
}

Result<void> NetworkSystem::start(Role role, NetworkManager& m) {
  if (role_ != Role::None) return Error{"a network session is already running"};
  if (m.relayData().isSet()) return Error{"the relay transport is not available in this build"};
  if (manager_.get() != &m) adoptManager(m);
  const ConnectionData& cd = m.connectionData;
  if (cd.port < 0 || cd.port > 65535) return Error{"port out of range"};
  tickRate_ = std::clamp(m.tickRate, 1, 240);
  maxConnections_ = std::size_t(std::clamp(m.maxConnections, 0, 4000));
  disconnectReason_.clear();
  tickAcc_ = 0;
  clientWarnings_ = 0;
  if (role == Role::Client) {
    auto t = net::Transport::connect(cd.address, std::uint16_t(cd.port), wire::kWireVersion);
    if (!t) return Error{t.error()};
    transport_ = std::move(t.value());
    peers_.assign(1, Peer{});
    role_ = Role::Client;
    connected_ = welcomed_ = false;
    localClientId_ = 0;
    raise([](NetworkManager& mm) { mm.onClientStarted.invoke(); });
    return {};
  }
  const std::string& bindAt = cd.listenAddress.empty() ? cd.address : cd.listenAddress;
  auto t = net::Transport::listen(bindAt, std::uint16_t(cd.port), maxConnections_ + kSparePeers);
  if (!t) return Error{t.error()};
  transport_ = std::move(t.value());
  peers_.assign(maxConnections_ + kSparePeers, Peer{});
  role_ = role;
  localClientId_ = NetworkObject::kServerClientId;
  nextClientId_ = 1;
  nextNetId_ = 1;
  std::vector<NetworkObject*> scene = sceneObjects_;
  for (auto* o : scene)
    if (!o->isSpawned()) (void)spawn(*o, NetworkObject::kServerClientId, false, true);
  raise([](NetworkManager& mm) { mm.onServerStarted.invoke(); });
  if (role == Role::Host && role_ == Role::Host) {
    raise([](NetworkManager& mm) { mm.onClientStarted.invoke(); });
    connected_ = welcomed_ = true;
    if (m.playerPrefab)
      (void)spawnTemplate(m.playerPrefab, 0, Vec3::zero(), Quat::identity(), true);
    if (role_ == Role::Host) raise([](NetworkManager& mm) { mm.onClientConnected.invoke(0); });
  }
  return {};
}

void NetworkSystem::teardown() {
  if (transport_) {
    if (isServer()) {
      for (std::uint32_t i = 0; i < peers_.size(); ++i)
        if (peers_[i].connected)
          transport_->disconnect(i, std::uint32_t(wire::Reason::Shutdown), true);
    } else if (role_ == Role::Client) {
      transport_->disconnect(0, std::uint32_t(wire::Reason::None), true);
    }
    transport_->flush();
    transport_.reset();
  }
  // Spawned objects go with the session; scene-placed ones stay as plain local objects.
  std::vector<NetworkObject*> all = spawned_;
  for (auto* o : all) {
    bool dynamic = !o->isSceneObject();
    o->netId_ = 0;
    o->owner_ = NetworkObject::kServerClientId;
    o->playerObject_ = false;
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
  for (auto& d : dirty_)
    if (auto* b = d.behaviour.get(); b && d.var < b->vars_.size()) b->vars_[d.var]->dirty_ = false;
  dirty_.clear();
  role_ = Role::None;
  connected_ = welcomed_ = false;
  localClientId_ = 0;
}

void NetworkSystem::shutdown() {
  if (role_ == Role::None) return;
  bool wasHost = role_ == Role::Host;
  bool wasServer = isServer();
  bool wasClient = isClient();
  teardown();
  if (wasClient) raise([&](NetworkManager& m) { m.onClientStopped.invoke(wasHost); });
  if (wasServer) raise([&](NetworkManager& m) { m.onServerStopped.invoke(wasHost); });
}

void NetworkSystem::connectionLost() {
  std::uint64_t id = localClientId_;
  teardown();
  raise([&](NetworkManager& m) { m.onClientDisconnected.invoke(id); });
  raise([](NetworkManager& m) { m.onClientStopped.invoke(false); });
}

// ---- content builds ----

void NetworkSystem::built(const BuiltObjects& b) {
  if (!b.sceneName.empty()) {
    // Scene-placed objects: the same scene file gives the same order on every device.
    std::uint64_t base = std::uint64_t(fnv1a(b.sceneName)) << 32;
    std::uint32_t ordinal = 0;
    for (auto* r : b.roots)
      for (auto* o : r->getComponentsInChildren<NetworkObject>(true)) {
        o->sceneId_ = base | ++ordinal;
        o->system_ = this;
        o->bindBehaviours();
        sceneObjects_.push_back(o);
        if (isServer()) (void)spawn(*o, NetworkObject::kServerClientId, false, true);
      }
    return;
  }
  if (b.templateId.empty() || b.roots.size() != 1) return;
  NetworkObject* o = b.roots[0]->getComponent<NetworkObject>();
  if (!o) return;
  o->templateId_ = std::string(b.templateId);
  o->system_ = this;
  if (pendingRemote_ && b.templateId == pendingRemote_->templateId) {
    const wire::Spawn* s = pendingRemote_;
    pendingRemote_ = nullptr;
    applySpawn(*o, *s);
    pendingRemoteMade_ = o;
  } else if (pendingLocal_ && b.templateId == pendingLocal_->templateId) {
    LocalSpawn* l = pendingLocal_;
    pendingLocal_ = nullptr;
    auto r = spawn(*o, l->owner, l->playerObject, false);
    if (r)
      l->made = o;
    else
      l->error = Error{r.error()};
  }
}

// ---- spawning ----

void NetworkObject::bindBehaviours() {
  behaviours_.clear();
  std::uint32_t i = 0;
  for (auto* b : gameObject().getComponentsInChildren<NetworkBehaviour>(true)) {
    b->object_ = this;
    b->index_ = i++;
    behaviours_.emplace_back(b);
  }
  sync_ = gameObject().getComponent<NetworkTransform>();
}

void NetworkSystem::registerSpawned(NetworkObject& o) {
  byNetId_[o.netId_] = &o;
  spawned_.push_back(&o);
  if (o.playerObject_) playerObjects_[o.owner_] = &o;
}

void NetworkSystem::unregister(NetworkObject& o) {
  if (o.netId_) {
    byNetId_.erase(o.netId_);
    std::erase(spawned_, &o);
    auto it = playerObjects_.find(o.owner_);
    if (it != playerObjects_.end() && it->second.get() == &o) playerObjects_.erase(it);
  }
  o.netId_ = 0;
}

Result<void> NetworkSystem::spawn(NetworkObject& o, std::uint64_t owner, bool playerObject,
                                  bool destroyWithScene) {
  if (!isServer()) return Error{"only the server spawns networked objects"};
  if (o.isSpawned()) return Error{"'" + o.gameObject().path() + "' is already spawned"};
  if (o.isDestroyed()) return Error{"'" + o.gameObject().path() + "' is destroyed"};
  if (!o.isSceneObject()) {
    if (o.gameObject().parent()) return Error{"only root objects are spawned"};
    if (o.templateId_.empty())
      return Error{"'" + o.gameObject().path() + "' was not made from a template"};
    if (owner != NetworkObject::kServerClientId && !peerOfClient_.count(owner) &&
        !(role_ == Role::Host && owner == 0))
      return Error{"no connected " + clientName(owner)};
  }
  o.system_ = this;
  o.netId_ = nextNetId_++;
  o.owner_ = owner;
  o.playerObject_ = playerObject;
  o.destroyWithScene_ = destroyWithScene;
  if (!o.isSceneObject()) {
    o.bindBehaviours();
    if (!destroyWithScene) world_.markPersistent(o.gameObject());
  }
  if (playerObject) {
    // The client's player object is replaced, not added to.
    if (auto* prev = playerObjectOf(owner); prev && prev != &o) prev->playerObject_ = false;
  }
  registerSpawned(o);
  broadcastSpawn(o);
  return {};
}

Result<GameObject*> NetworkSystem::spawnTemplate(const TemplateRef& t, std::uint64_t owner,
                                                 Vec3 position, Quat rotation, bool playerObject) {
  if (!isServer()) return Error{"only the server spawns networked objects"};
  LocalSpawn l{t.id, owner, playerObject, nullptr, Error{}};
  pendingLocal_ = &l;
  auto made = world_.instantiate(t, position, rotation);
  pendingLocal_ = nullptr;
  if (!made) return Error{made.error()};
  if (!l.made) {
    world_.destroy(*made.value());
    return Error{l.error.message.empty()
                     ? "template '" + t.id + "' has no NetworkObject at its root"
                     : l.error.message};
  }
  return made.value();
}

Result<void> NetworkSystem::despawn(NetworkObject& o, bool destroy) {
  if (!isServer()) return Error{"only the server despawns networked objects"};
  if (!o.isSpawned()) return Error{"'" + o.gameObject().path() + "' is not spawned"};
  out_.clear();
  wire::encodeDespawn(out_, o.netId_);
  for (std::uint32_t i = 0; i < peers_.size(); ++i)
    if (peers_[i].accepted) sendToPeer(i, wire::Channel::Reliable, out_);
  unregister(o);
  if (destroy) {
    o.despawning_ = true;
    world_.destroy(o.gameObject());
  }
  return {};
}

void NetworkSystem::encodeSpawn(NetworkObject& o, std::uint64_t receiver, wire::Writer& out) {
  wire::Spawn h;
  h.netId = o.netId_;
  h.owner = o.owner_;
  h.playerObject = o.playerObject_;
  h.sceneObject = o.isSceneObject();
  h.destroyWithScene = o.destroyWithScene_;
  h.sceneId = o.sceneId_;
  h.templateId = o.templateId_;
  h.position = o.transform().position();
  h.rotation = o.transform().rotation();
  spawnBuilder_.begin(h);
  for (std::uint32_t bi = 0; bi < o.behaviours_.size(); ++bi) {
    NetworkBehaviour* b = o.behaviours_[bi].get();
    if (!b) continue;
    for (auto* v : b->vars_)
      if (readable(*v, o, receiver)) v->encode(spawnBuilder_.value(bi, v->index_, v->kind_));
  }
  spawnBuilder_.finish(out);
}

void NetworkSystem::broadcastSpawn(NetworkObject& o) {
  for (std::uint32_t i = 0; i < peers_.size(); ++i) {
    if (!peers_[i].accepted) continue;
    out_.clear();
    encodeSpawn(o, peers_[i].clientId, out_);
    sendToPeer(i, wire::Channel::Reliable, out_);
  }
}

void NetworkSystem::applySpawn(NetworkObject& o, const wire::Spawn& s) {
  o.system_ = this;
  o.netId_ = s.netId;
  o.owner_ = s.owner;
  o.playerObject_ = s.playerObject;
  o.destroyWithScene_ = s.destroyWithScene;
  if (!o.isSceneObject()) o.bindBehaviours();
  registerSpawned(o);
  const char* why = nullptr;
  if (!checkEntries(s.values, NetworkObject::kServerClientId, why)) {
    warnPeer(nullptr, std::string("spawn of '") + o.gameObject().path() +
                          "' carries values that don't fit it: " + why);
  } else {
    // Initial values arrive before creation and raise no notification.
    applyEntries(s.values, NetworkObject::kServerClientId, false);
  }
  if (!o.isSceneObject() && !s.destroyWithScene) world_.markPersistent(o.gameObject());
}

void NetworkSystem::onObjectDestroying(GameObject& go) {
  NetworkObject* o = go.getComponent<NetworkObject>();
  if (!o) {
    for (auto& c : go.components())
      if (auto* no = dynamic_cast<NetworkObject*>(c.get())) o = no;
    if (!o) return;
  }
  if (o->isSceneObject()) std::erase(sceneObjects_, o);
  if (!o->isSpawned()) return;
  if (isServer() && !o->despawning_) {
    out_.clear();
    wire::encodeDespawn(out_, o->netId_);
    for (std::uint32_t i = 0; i < peers_.size(); ++i)
      if (peers_[i].accepted) sendToPeer(i, wire::Channel::Reliable, out_);
  }
  unregister(*o);
}

// ---- variables and calls ----

void NetworkSystem::varWritten(NetVarBase& v) {
  if (role_ == Role::None) return;
  v.dirtyOrigin_ = localClientId_;
  if (v.dirty_) return;
  v.dirty_ = true;
  dirty_.push_back({Ref<NetworkBehaviour>(v.owner_), v.index_});
}

Result<void> NetworkSystem::sendCall(NetworkBehaviour& b, ServerCallBase& c,
                                     const std::function<void(wire::Writer&)>& encodeArgs,
                                     std::uint32_t argc) {
  NetworkObject* o = b.networkObject();
  if (role_ != Role::Client || !transport_ || !welcomed_ || !o || !o->isSpawned())
    return Error{"not connected"};
  out_.clear();
  wire::encodeCallHeader(out_, o->netId_, b.index_, c.index_, argc);
  encodeArgs(out_);
  sendToPeer(0, wire::Channel::Reliable, out_);
  return {};
}

bool NetworkSystem::checkEntries(const std::vector<wire::Entry>& entries, std::uint64_t sender,
                                 const char*& why) {
  for (auto& e : entries) {
    NetworkObject* o = findObject(e.netId);
    if (!o) {
      why = "unknown object";
      return false;
    }
    if (e.behaviour >= o->behaviours_.size()) {
      why = "unknown component";
      return false;
    }
    NetworkBehaviour* b = o->behaviours_[e.behaviour].get();
    if (!b) continue;  // removed on this device: its updates are dropped quietly
    if (e.var >= b->vars_.size()) {
      why = "unknown variable";
      return false;
    }
    NetVarBase& v = *b->vars_[e.var];
    if (v.kind_ != e.value.kind) {
      why = "wrong value type";
      return false;
    }
    if (isServer() && sender != NetworkObject::kServerClientId) {
      if (v.write_ != NetWrite::Owner || o->owner_ != sender) {
        why = "not the owner";
        return false;
      }
    }
  }
  return true;
}

void NetworkSystem::applyEntries(const std::vector<wire::Entry>& entries, std::uint64_t origin,
                                 bool notify) {
  for (auto& e : entries) {
    NetworkObject* o = findObject(e.netId);
    if (!o || e.behaviour >= o->behaviours_.size()) continue;
    NetworkBehaviour* b = o->behaviours_[e.behaviour].get();
    if (!b || e.var >= b->vars_.size()) continue;
    NetVarBase& v = *b->vars_[e.var];
    // The owner's own value is the truth on its device.
    if (role_ == Role::Client && o->isOwner() && v.write_ == NetWrite::Owner) continue;
    v.apply(e.value, notify);
    if (isServer() && role_ != Role::None) {
      v.dirtyOrigin_ = origin;
      if (!v.dirty_) {
        v.dirty_ = true;
        dirty_.push_back({Ref<NetworkBehaviour>(b), v.index_});
      }
    }
  }
}

// ---- receiving ----

void NetworkSystem::sendToPeer(std::uint32_t peer, wire::Channel ch, const wire::Writer& w) {
  if (transport_)
    transport_->send(peer, std::uint8_t(ch), w.bytes(), ch == wire::Channel::Reliable);
}

void NetworkSystem::warnPeer(Peer* p, const std::string& text) {
  // Bounded: a hostile peer must not grow the log without end.
  int& n = p ? p->warnings : clientWarnings_;
  if (n > kMaxWarningsPerPeer) return;
  std::string from = p ? clientName(p->clientId) : std::string("the server");
  if (++n > kMaxWarningsPerPeer)
    world_.log().warning("network: further dropped messages from " + from + " are not logged");
  else
    world_.log().warning("network: dropped a message from " + from + ": " + text);
}

void NetworkSystem::refuse(std::uint32_t peer, wire::Reason reason, std::string_view text) {
  out_.clear();
  wire::encodeRefuse(out_, reason, text);
  sendToPeer(peer, wire::Channel::Reliable, out_);
  transport_->disconnect(peer, std::uint32_t(reason), false);
  world_.log().info(std::string("network: refused a connection: ") + std::string(text));
}

void NetworkSystem::receive() {
  net::TransportEvent ev;
  for (int n = 0; n < kMaxEventsPerFrame && transport_ && transport_->poll(ev); ++n) {
    if (ev.peer >= peers_.size()) continue;
    Peer& p = peers_[ev.peer];
    switch (ev.kind) {
      case net::TransportEvent::Kind::Connect:
        if (role_ == Role::Client) {
          p.connected = true;
          out_.clear();
          wire::encodeHello(out_, world_.app().version());
          sendToPeer(0, wire::Channel::Reliable, out_);
        } else {
          p = Peer{};
          p.connected = true;
          p.connectedAt = world_.realTime();
          if (ev.data != wire::kWireVersion)
            refuse(ev.peer, wire::Reason::Version, "the game versions differ");
        }
        break;
      case net::TransportEvent::Kind::Disconnect:
        if (role_ == Role::Client) {
          if (disconnectReason_.empty()) {
            switch (wire::Reason(ev.data)) {
              case wire::Reason::Full:
                disconnectReason_ = "the room is full";
                break;
              case wire::Reason::Version:
                disconnectReason_ = "the game versions differ";
                break;
              case wire::Reason::Shutdown:
                disconnectReason_ = "the host closed the session";
                break;
              default:
                disconnectReason_ = welcomed_ ? "the connection was lost" : "could not connect";
            }
          }
          connectionLost();
          return;
        }
        clientLeft(ev.peer);
        break;
      case net::TransportEvent::Kind::Receive:
        handle(ev.peer, ev.bytes);
        break;
    }
  }
  if (isServer() && transport_) {
    double now = world_.realTime();
    for (std::uint32_t i = 0; i < peers_.size(); ++i) {
      Peer& p = peers_[i];
      if (p.connected && !p.accepted && p.connectedAt >= 0 &&
          now - p.connectedAt > kHandshakeTimeout) {
        p.connectedAt = -1;  // once
        transport_->disconnect(i, std::uint32_t(wire::Reason::Timeout), true);
        p = Peer{};
      }
    }
  }
}

void NetworkSystem::handle(std::uint32_t peer, std::span<const std::uint8_t> bytes) {
  Peer* p = isServer() ? &peers_[peer] : nullptr;
  if (const char* why = wire::decode(bytes, msg_)) {
    warnPeer(p, why);
    return;
  }
  if (p)
    serverHandle(peer, *p);
  else
    clientHandle();
}

void NetworkSystem::acceptHello(std::uint32_t peer, Peer& p) {
  if (msg_.hello.wireVersion != wire::kWireVersion ||
      msg_.hello.gameVersion != world_.app().version())
    return refuse(peer, wire::Reason::Version, "the game versions differ");
  std::size_t accepted = 0;
  for (auto& q : peers_) accepted += q.accepted ? 1 : 0;
  if (accepted >= maxConnections_) return refuse(peer, wire::Reason::Full, "the room is full");
  p.accepted = true;
  p.clientId = nextClientId_++;
  peerOfClient_[p.clientId] = peer;
  out_.clear();
  wire::encodeWelcome(out_, p.clientId, std::uint32_t(tickRate_));
  sendToPeer(peer, wire::Channel::Reliable, out_);
  // The late joiner's snapshot: every spawned object with its current values.
  for (auto* o : spawned_) {
    out_.clear();
    encodeSpawn(*o, p.clientId, out_);
    sendToPeer(peer, wire::Channel::Reliable, out_);
  }
  std::uint64_t id = p.clientId;
  NetworkManager* m = manager_.get();
  if (m && m->playerPrefab) {
    auto r = spawnTemplate(m->playerPrefab, id, Vec3::zero(), Quat::identity(), true);
    if (!r)
      world_.log().error("network: the player object of " + clientName(id) +
                         " was not spawned: " + r.error());
  }
  if (!peerOfClient_.count(id)) return;  // left meanwhile
  out_.clear();
  wire::encodeReady(out_);
  sendToPeer(peer, wire::Channel::Reliable, out_);
  raise([id](NetworkManager& mm) { mm.onClientConnected.invoke(id); });
}

void NetworkSystem::serverHandle(std::uint32_t peer, Peer& p) {
  using wire::MsgType;
  if (!p.accepted) {
    if (msg_.type == MsgType::Hello) return acceptHello(peer, p);
    return warnPeer(&p, "message before the handshake");
  }
  const char* why = nullptr;
  switch (msg_.type) {
    case MsgType::Update:
      takeSamples(&p);
      [[fallthrough]];
    case MsgType::Vars:
      if (!checkEntries(msg_.entries, p.clientId, why))
        return warnPeer(&p, std::string("variable update refused: ") + why);
      applyEntries(msg_.entries, p.clientId, true);
      return;
    case MsgType::Transforms:
      takeSamples(&p);
      return;
    case MsgType::ServerCall: {
      const wire::Call& c = msg_.call;
      NetworkObject* o = findObject(c.netId);
      if (!o) return warnPeer(&p, "server call refused: unknown object");
      if (o->owner_ != p.clientId) return warnPeer(&p, "server call refused: not the owner");
      if (c.behaviour >= o->behaviours_.size())
        return warnPeer(&p, "server call refused: unknown component");
      NetworkBehaviour* b = o->behaviours_[c.behaviour].get();
      if (!b) return;
      if (c.call >= b->calls_.size()) return warnPeer(&p, "server call refused: unknown call");
      ServerCallBase& call = *b->calls_[c.call];
      bool fits = true;
      world_.guarded(call.name().c_str(), b, [&] { fits = call.invoke({p.clientId}, c.args); });
      if (!fits) warnPeer(&p, "server call " + call.name() + " refused: wrong arguments");
      return;
    }
    default:
      return warnPeer(&p, "unexpected message");
  }
}

void NetworkSystem::clientHandle() {
  using wire::MsgType;
  if (!welcomed_) {
    if (msg_.type == MsgType::Welcome) {
      welcomed_ = true;
      localClientId_ = msg_.welcome.clientId;
      tickRate_ = int(msg_.welcome.tickRate);
    } else if (msg_.type == MsgType::Refuse) {
      disconnectReason_ = std::string(msg_.refuse.text);
    } else {
      warnPeer(nullptr, "message before the welcome");
    }
    return;
  }
  const char* why = nullptr;
  switch (msg_.type) {
    case MsgType::Ready:
      if (!connected_) {
        connected_ = true;
        std::uint64_t id = localClientId_;
        raise([id](NetworkManager& m) { m.onClientConnected.invoke(id); });
      }
      return;
    case MsgType::Spawn: {
      const wire::Spawn& s = msg_.spawn;
      if (findObject(s.netId)) return warnPeer(nullptr, "spawn of an id already in use");
      if (s.sceneObject) {
        NetworkObject* o = nullptr;
        for (auto* so : sceneObjects_)
          if (so->sceneId_ == s.sceneId && !so->isSpawned()) o = so;
        if (!o) return warnPeer(nullptr, "spawn of an unknown scene object");
        applySpawn(*o, s);
        return;
      }
      pendingRemote_ = &s;
      pendingRemoteMade_ = nullptr;
      auto made =
          world_.instantiate(TemplateRef{std::string(s.templateId)}, s.position, s.rotation);
      pendingRemote_ = nullptr;
      NetworkObject* o = pendingRemoteMade_;
      pendingRemoteMade_ = nullptr;
      if (!made) return warnPeer(nullptr, "spawn of an unknown template");
      if (!o) {
        world_.destroy(*made.value());
        return warnPeer(nullptr, "spawned template has no NetworkObject at its root");
      }
      if (NetworkTransform* t = o->sync_.get()) takeSample(*o, *t, s.position, s.rotation);
      return;
    }
    case MsgType::Despawn: {
      NetworkObject* o = findObject(msg_.despawnId);
      if (!o) return warnPeer(nullptr, "despawn of an unknown object");
      bool dynamic = !o->isSceneObject();
      unregister(*o);
      if (dynamic) {
        o->despawning_ = true;
        world_.destroy(o->gameObject());
      }
      return;
    }
    case MsgType::Update:
      takeSamples(nullptr);
      [[fallthrough]];
    case MsgType::Vars:
      if (!checkEntries(msg_.entries, NetworkObject::kServerClientId, why))
        return warnPeer(nullptr, std::string("variable update refused: ") + why);
      applyEntries(msg_.entries, NetworkObject::kServerClientId, true);
      return;
    case MsgType::Transforms:
      takeSamples(nullptr);
      return;
    default:
      return warnPeer(nullptr, "unexpected message");
  }
}

void NetworkSystem::clientLeft(std::uint32_t peer) {
  Peer p = peers_[peer];
  peers_[peer] = Peer{};
  if (!p.accepted) return;
  peerOfClient_.erase(p.clientId);
  // A leaving client's objects go on every device (the despawns go out as they are destroyed).
  for (auto* o : spawned_)
    if (o->owner_ == p.clientId && !o->isSceneObject()) world_.destroy(o->gameObject());
  playerObjects_.erase(p.clientId);
  std::uint64_t id = p.clientId;
  raise([id](NetworkManager& m) { m.onClientDisconnected.invoke(id); });
}

// ---- the tick ----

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
      tickAcc_ += world_.unscaledDeltaTime();
      if (tickAcc_ + 1e-9 < interval) break;
      tickAcc_ -= interval;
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

void NetworkSystem::tick() {
  ticks_->raise(world_);
  if (role_ == Role::None) return;
  collectSamples();
  if (role_ == Role::Client) {
    sendTickTo(0, encodeVarsFor(true, 0), samples_);
  } else {
    for (std::uint32_t i = 0; i < peers_.size(); ++i) {
      if (!peers_[i].accepted) continue;
      // Nobody gets its own pose back.
      relay_.clear();
      for (std::size_t k = 0; k < samples_.size(); ++k) {
        if (k >= ownSamples_) {
          NetworkObject* o = findObject(samples_[k].netId);
          if (o && o->owner_ == peers_[i].clientId) continue;
        }
        relay_.push_back(samples_[k]);
      }
      sendTickTo(i, encodeVarsFor(false, peers_[i].clientId), relay_);
    }
  }
  for (auto& d : dirty_)
    if (auto* b = d.behaviour.get(); b && d.var < b->vars_.size()) b->vars_[d.var]->dirty_ = false;
  dirty_.clear();
}

bool NetworkSystem::encodeVarsFor(bool toServer, std::uint64_t receiver) {
  if (dirty_.empty()) return false;
  varsBuilder_.begin();
  for (auto& d : dirty_) {
    NetworkBehaviour* b = d.behaviour.get();
    if (!b || d.var >= b->vars_.size()) continue;
    NetworkObject* o = b->object_.get();
    if (!o || !o->isSpawned()) continue;
    NetVarBase& v = *b->vars_[d.var];
    if (!toServer && (v.dirtyOrigin_ == receiver || !readable(v, *o, receiver))) continue;
    v.encode(varsBuilder_.entry(o->netId_, b->index_, v.index_, v.kind_));
  }
  return varsBuilder_.entries() > 0;
}

void NetworkSystem::sendTickTo(std::uint32_t peer, bool vars,
                               std::span<const wire::TransformSample> samples) {
  // A tick with variable changes sends its poses inside the reliable update: one message and
  // one transport command instead of two. Poses alone go unreliable.
  out_.clear();
  if (vars) {
    varsBuilder_.finish(out_, samples);
    sendToPeer(peer, wire::Channel::Reliable, out_);
  } else if (!samples.empty()) {
    wire::encodeTransforms(out_, samples);
    sendToPeer(peer, wire::Channel::Unreliable, out_);
  }
}

void NetworkSystem::collectSamples() {
  samples_.clear();
  relay_.clear();
  for (auto* o : spawned_) {
    NetworkTransform* t = o->sync_.get();
    if (!t || o->isSceneObject()) continue;
    if (o->isOwner()) {
      Vec3 p = o->transform().position();
      Quat r = o->transform().rotation();
      if (t->sent_ && netEqual(p, t->sentPos_) && std::memcmp(&r, &t->sentRot_, sizeof r) == 0)
        continue;
      t->sent_ = true;
      t->sentPos_ = p;
      t->sentRot_ = r;
      samples_.push_back({o->netId_, p, r, ++t->sendSeq_});
    } else if (isServer() && t->relayDue_) {
      t->relayDue_ = false;
      relay_.push_back({o->netId_, t->samplePos_, t->sampleRot_, ++t->sendSeq_});
    }
  }
  ownSamples_ = samples_.size();
  samples_.insert(samples_.end(), relay_.begin(), relay_.end());
}

void NetworkSystem::takeSamples(Peer* from) {
  for (auto& s : msg_.samples) {
    NetworkObject* o = findObject(s.netId);
    if (!o) continue;  // unreliable: a sample may outlive its object
    if (from && o->owner_ != from->clientId) {
      warnPeer(from, "transform update refused: not the owner");
      continue;
    }
    if (!from && o->isOwner()) continue;
    NetworkTransform* t = o->sync_.get();
    if (!t) continue;
    // The reliable and unreliable forms race: a pose overtaken by a newer one is stale.
    if (t->hasSeq_ && !wire::seqNewer(s.seq, t->recvSeq_)) continue;
    t->hasSeq_ = true;
    t->recvSeq_ = s.seq;
    takeSample(*o, *t, s.position, s.rotation);
  }
}

void NetworkSystem::takeSample(NetworkObject& o, NetworkTransform& t, Vec3 pos, Quat rot) {
  Transform& tr = o.transform();
  Vec3 shown = tr.position();
  bool jump = !t.hasSample_ || !t.interpolate || distance(shown, pos) > t.teleportDistance;
  t.hasSample_ = true;
  t.relayDue_ = true;
  t.samplePos_ = pos;
  t.sampleRot_ = rot;
  if (jump) {
    t.fromPos_ = pos;
    t.fromRot_ = rot;
    t.blend_ = 1;
    tr.setPositionAndRotation(pos, rot);
  } else {
    t.fromPos_ = shown;
    t.fromRot_ = tr.rotation();
    t.blend_ = 0;
  }
}

void NetworkSystem::interpolate() {
  if (spawned_.empty()) return;
  float step = float(world_.unscaledDeltaTime() * tickRate_);
  for (auto* o : spawned_) {
    NetworkTransform* t = o->sync_.get();
    if (!t || !t->hasSample_ || t->blend_ >= 1 || o->isOwner()) continue;
    t->blend_ = std::min(1.f, t->blend_ + step);
    o->transform().setPositionAndRotation(lerp(t->fromPos_, t->samplePos_, t->blend_),
                                          slerp(t->fromRot_, t->sampleRot_, t->blend_));
  }
}

}  // namespace motorua
