/*
 * Registers replicated variables and server calls with their component, decides whether this
 * device may use them, and hands what is permitted to the world's NetworkSystem. Both kinds find
 * their NetworkObject through the component, whose ownership and spawn state settle the matter. A
 * refusal comes back as an Error to the caller and also goes through the component's log filter.
 * The role queries tolerate a missing object or system, while the spawn and despawn requests add
 * the system if the world has none.
 */
#include "platform/net/NetworkBehaviour.h"

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkSystem.h"

namespace motorua {

namespace {
std::string describe(const NetworkBehaviour& b) {
  const std::string& type = b.world().types().nameOf(b);
  return (type.empty() ? std::string("networked component") : type) + " on '" +
         b.gameObject().path() + "'";
}
}  // namespace

NetVarBase::NetVarBase(NetworkBehaviour* owner, wire::Kind kind, NetRead read, NetWrite write)
    : owner_(owner), kind_(kind), read_(read), write_(write) {
  // Taken before the push, so the first variable gets 0 and the second 1. The list holds raw
  // pointers and the destructor removes nothing, so a variable must live as long as its component.
  index_ = std::uint32_t(owner->vars_.size());
  owner->vars_.push_back(this);
}

bool NetVarBase::canWrite() const {
  NetworkObject* o = owner_->networkObject();
  // Before it spawns an object is local: creation code may seed its values.
  if (!o || !o->isSpawned()) return true;
  // Ownership alone counts here: the server too is refused when another client owns the object.
  if (write_ == NetWrite::Owner) return o->isOwner();
  return owner_->isServer();
}

Result<void> NetVarBase::checkWrite() const {
  if (canWrite()) return {};
  std::string msg = "write to variable " + std::to_string(index_) + " of " + describe(*owner_) +
                    " refused: this device " +
                    (write_ == NetWrite::Owner ? "does not own it" : "is not the server");
  owner_->refused(write_ == NetWrite::Owner ? NetworkBehaviour::Refusal::WriteNotOwner
                                            : NetworkBehaviour::Refusal::WriteNotServer,
                  msg);
  return Error{msg};
}

Result<void> NetVarBase::checkText(std::string_view text) const {
  if (isValidUtf8(text)) return {};
  std::string msg = "write to variable " + std::to_string(index_) + " of " + describe(*owner_) +
                    " refused: the text is not valid UTF-8";
  owner_->refused(NetworkBehaviour::Refusal::WriteNotUtf8, msg);
  return Error{msg};
}

// trySet stores the new value before this call, so the system already sees it, and raises the
// change event afterwards.
void NetVarBase::written() {
  NetworkObject* o = owner_->networkObject();
  if (!o || !o->isSpawned()) return;
  if (auto* s = owner_->world().system<NetworkSystem>()) s->varWritten(*this);
}

void NetVarBase::notify(const std::function<void()>& fn) {
  owner_->world().guarded("value changed", owner_, fn);
}

ServerCallBase::ServerCallBase(NetworkBehaviour* owner, std::string name)
    : owner_(owner), name_(std::move(name)) {
  // Calls are numbered apart from variables, so the first call is 0 however many variables the
  // component has.
  index_ = std::uint32_t(owner->calls_.size());
  owner->calls_.push_back(this);
}

Result<void> ServerCallBase::dispatch(const std::function<void(wire::Writer&)>& encodeArgs,
                                      std::uint32_t argc,
                                      const std::function<void(const CallContext&)>& runHere) {
  NetworkObject* o = owner_->networkObject();
  // Must come before the ownership test, which dereferences the object and would blame ownership
  // for one that has no network id yet.
  if (!o || !o->isSpawned()) {
    std::string msg = "server call " + name_ + " of " + describe(*owner_) + ": not spawned";
    owner_->refused(NetworkBehaviour::Refusal::CallNotSpawned, msg);
    return Error{msg};
  }
  if (!o->isOwner()) {
    std::string msg = "server call " + name_ + " of " + describe(*owner_) +
                      " refused: this device does not own it";
    owner_->refused(NetworkBehaviour::Refusal::CallNotOwner, msg);
    return Error{msg};
  }
  auto* s = owner_->world().system<NetworkSystem>();
  // The server skips encoding and runs the handler before returning. The sender is the local id
  // that the ownership test has just matched. Success means only that the call was run, as the
  // handler's outcome is not reported.
  if (s && s->isServer()) {
    CallContext ctx{s->localClientId()};
    owner_->world().guarded(name_.c_str(), owner_, [&] { runHere(ctx); });
    return {};
  }
  if (!s) return Error{"no network session"};
  return s->sendCall(*owner_, *this, encodeArgs, argc);
}

void NetworkBehaviour::refused(Refusal why, const std::string& message) const {
  // One bit per reason: WriteNotUtf8 is 2, so its bit is 4. The bits belong to the component, so a
  // second variable refused for the same reason is not logged, though its caller still gets the
  // Error. Eight reasons are the most this byte can hold.
  auto bit = std::uint8_t(1u << unsigned(why));
  if (refusalsLogged_ & bit) return;
  refusalsLogged_ |= bit;
  log().error(message);
}

NetworkObject* NetworkBehaviour::networkObject() const {
  // Only a successful lookup is cached, so a component asked too early finds its object on a later
  // call.
  if (auto* o = object_.get()) return o;
  if (auto* o = gameObject().getComponentInParent<NetworkObject>()) {
    object_ = o;
    return o;
  }
  return nullptr;
}

bool NetworkBehaviour::isOwner() const {
  NetworkObject* o = networkObject();
  return o && o->isOwner();
}
bool NetworkBehaviour::isLocalPlayer() const {
  NetworkObject* o = networkObject();
  return o && o->isLocalPlayer();
}
bool NetworkBehaviour::isSpawned() const {
  NetworkObject* o = networkObject();
  return o && o->isSpawned();
}
std::uint64_t NetworkBehaviour::ownerClientId() const {
  NetworkObject* o = networkObject();
  return o ? o->ownerClientId() : NetworkObject::kServerClientId;
}
bool NetworkBehaviour::isServer() const {
  auto* s = world().system<NetworkSystem>();
  return s && s->isServer();
}
bool NetworkBehaviour::isHost() const {
  auto* s = world().system<NetworkSystem>();
  return s && s->isHost();
}
bool NetworkBehaviour::isClient() const {
  auto* s = world().system<NetworkSystem>();
  return s && s->isClient();
}

// ---- NetworkObject ----

bool NetworkObject::isOwner() const {
  // Matching ids are not enough: without a network id or an active role, nobody is the owner.
  return netId_ != 0 && system_ && system_->role() != NetworkSystem::Role::None &&
         owner_ == system_->localClientId();
}

void NetworkObject::onCreate() {
  // The session system hears of every later build; made here it catches up with this scene.
  system_ = &world().systemOrAdd<NetworkSystem>();
}

Result<void> NetworkObject::spawn(bool destroyWithScene) {
  return spawnWithOwnership(kServerClientId, destroyWithScene);
}

Result<void> NetworkObject::spawnWithOwnership(std::uint64_t clientId, bool destroyWithScene) {
  return world().systemOrAdd<NetworkSystem>().spawn(*this, clientId, false, destroyWithScene);
}

Result<void> NetworkObject::spawnAsPlayerObject(std::uint64_t clientId, bool destroyWithScene) {
  return world().systemOrAdd<NetworkSystem>().spawn(*this, clientId, true, destroyWithScene);
}

Result<void> NetworkObject::despawn(bool destroy) {
  return world().systemOrAdd<NetworkSystem>().despawn(*this, destroy);
}

}  // namespace motorua
