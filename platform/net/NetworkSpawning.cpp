// Spawning and despawning. A spawned object's network id, owner and initial values are set from
// the build listener, after its fields are read and before its creation runs, so its components
// know their ownership (and see the host's values) from their first callback. Scene-placed
// objects are not sent as templates: every device loads the same scene, and its networked
// objects are matched by an id made from the scene name and their order in it.

#include "platform/net/NetworkSystem.h"

namespace motorua {

namespace {

// 32-bit FNV-1a, with the multiplication wrapping modulo 2^32; "a" gives 0xE40C292C. Reading
// unsigned chars gives bytes above 127 the same hash whether or not plain char is signed, which
// matters because devices compare the result.
std::uint32_t fnv1a(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

// Handles two kinds of build: a scene, whose networked objects all get ids, and a template with a
// single root, which may be the one that clientHandle or spawnTemplate is waiting for.
void NetworkSystem::built(const BuiltObjects& b) {
  if (!b.sceneName.empty()) {
    // Scene-placed objects: the same scene file gives the same order on every device.
    std::uint64_t base = std::uint64_t(fnv1a(b.sceneName)) << 32;
    // Counts across all roots and is raised before use, so the low half is at least 1 and the id
    // is never 0, which would mean "not a scene object". With hash 0x0000ABCD the third object
    // gets 0x0000ABCD00000003.
    std::uint32_t ordinal = 0;
    for (auto* r : b.roots)
      for (auto* o : r->getComponentsInChildren<NetworkObject>(true)) {
        // Must precede spawn(), which skips its root and template checks for scene objects.
        o->sceneId_ = base | ++ordinal;
        o->system_ = this;
        o->bindBehaviours();
        sceneObjects_.push_back(o);
        // The server spawns scene objects at once; a client leaves them in sceneObjects_ until the
        // matching spawn message arrives.
        if (isServer()) (void)spawn(*o, NetworkObject::kServerClientId, false, true);
      }
    return;
  }
  if (b.templateId.empty() || b.roots.size() != 1) return;
  NetworkObject* o = b.roots[0]->getComponent<NetworkObject>();
  if (!o) return;
  o->templateId_ = std::string(b.templateId);
  // A template instance that nobody is waiting for stops here, unspawned but ready for a later
  // spawn().
  o->system_ = this;
  if (pendingRemote_ && b.templateId == pendingRemote_->templateId) {
    const wire::Spawn* s = pendingRemote_;
    // Cleared before use, so one header serves one object even if the same template is built again
    // before instantiate returns.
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

void NetworkObject::bindBehaviours() {
  // Starting empty makes a repeated binding yield the same list instead of a doubled one.
  behaviours_.clear();
  std::uint32_t i = 0;
  for (auto* b : gameObject().getComponentsInChildren<NetworkBehaviour>(true)) {
    b->object_ = this;
    // This index is how entries and server calls name a component on the wire, so the hierarchy
    // must list its networked components in the same order on every device.
    b->index_ = i++;
    behaviours_.emplace_back(b);
  }
  sync_ = gameObject().getComponent<NetworkTransform>();
}

// The network id, owner and player flag must be set already: they serve as map keys here and
// decide whether this is a remote copy.
void NetworkSystem::registerSpawned(NetworkObject& o) {
  byNetId_[o.netId_] = &o;
  spawned_.push_back(&o);
  if (o.playerObject_) playerObjects_[o.owner_] = &o;
  // A copy of another device's object follows its transform sync: its bodies must not
  // simulate here.
  o.gameObject().setRemotelyDriven(o.isRemoteCopy());
}

void NetworkSystem::unregister(NetworkObject& o) {
  if (o.netId_) {
    byNetId_.erase(o.netId_);
    std::erase(spawned_, &o);
    auto it = playerObjects_.find(o.owner_);
    // The entry may already belong to a successor: if client 3's object A was replaced by B,
    // despawning A must leave B registered.
    if (it != playerObjects_.end() && it->second.get() == &o) playerObjects_.erase(it);
  }
  // Cleared only after the lookups that need it. From here isSpawned() is false, so a following
  // destruction sends no second despawn.
  o.netId_ = 0;
  o.gameObject().setRemotelyDriven(false);
}

Result<void> NetworkSystem::spawn(NetworkObject& o, std::uint64_t owner, bool playerObject,
                                  bool destroyWithScene) {
  // All checks come before the first write, so a refused object keeps its state.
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
  // Points at a local, so it must be reset before this function returns. built() fills in `made`
  // or `error` through it while instantiate runs.
  pendingLocal_ = &l;
  auto made = world_.instantiate(t, position, rotation);
  pendingLocal_ = nullptr;
  if (!made) return Error{made.error()};
  // An empty error means that built() never got as far as spawning; otherwise spawn() refused and
  // its reason is passed on. Either way the instance is destroyed, so no unnetworked copy stays
  // behind.
  if (!l.made) {
    world_.destroy(*made.value());
    return Error{l.error.message.empty()
                     ? "template '" + t.id + "' has no NetworkObject at its root"
                     : l.error.message};
  }
  return made.value();
}

void NetworkSystem::spawnPlayerObject(std::uint64_t clientId) {
  NetworkManager* m = manager_.get();
  // Without a player template the client simply gets no player object, and nothing is logged.
  if (!m || !m->playerPrefab) return;
  auto r = spawnTemplate(m->playerPrefab, clientId, Vec3::zero(), Quat::identity(), true);
  if (!r)
    world_.log().error("network: the player object of " + clientName(clientId) +
                       " was not spawned: " + r.error());
}

Result<void> NetworkSystem::despawn(NetworkObject& o, bool destroy) {
  if (!isServer()) return Error{"only the server despawns networked objects"};
  if (!o.isSpawned()) return Error{"'" + o.gameObject().path() + "' is not spawned"};
  out_.clear();
  // Encoded before unregister, which resets the id to 0.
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

// Built per receiver, because each client gets only the variables it may read. The pose is the
// current one, not the one at first spawn.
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
    // A destroyed component is skipped but keeps its number, so those after it still match the
    // receiver's indices.
    if (!b) continue;
    for (auto* v : b->vars_)
      if (readable(*v, o, receiver)) v->encode(spawnBuilder_.value(bi, v->index_, v->wireKind()));
  }
  spawnBuilder_.finish(out);
}

void NetworkSystem::broadcastSpawn(NetworkObject& o) {
  for (std::uint32_t i = 0; i < peers_.size(); ++i) {
    if (!peers_[i].accepted) continue;
    // Encoded afresh for each peer, unlike a despawn, whose bytes are the same for everyone.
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
  // Must come before the values: checkEntries and applyEntries find the object by its network id.
  registerSpawned(o);
  const char* why = nullptr;
  // One misfit value rejects them all, yet the object stays spawned with the values it was built
  // with.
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
    // Goes through the component list directly when the lookup finds nothing, since a missed
    // object would stay registered after it is gone.
    for (auto& c : go.components())
      if (auto* no = dynamic_cast<NetworkObject*>(c.get())) o = no;
    if (!o) return;
  }
  // Keeps a later spawn message from matching an object that is going away.
  if (o->isSceneObject()) std::erase(sceneObjects_, o);
  if (!o->isSpawned()) return;
  // Destroying a spawned object directly on the server thus reaches the clients as a despawn.
  // After despawn() the id is already 0 and the line above has returned.
  if (isServer() && !o->despawning_) {
    out_.clear();
    wire::encodeDespawn(out_, o->netId_);
    for (std::uint32_t i = 0; i < peers_.size(); ++i)
      if (peers_[i].accepted) sendToPeer(i, wire::Channel::Reliable, out_);
  }
  unregister(*o);
}

}  // namespace motorua
