// Routing decoded messages. The server trusts nothing a client sends: a message before the
// handshake, a variable update, a pose or a server call for an object the sender does not own is
// dropped with a (bounded) warning, and a message that does not decode is dropped whole. A client
// takes only the server's word, and only once welcomed.

#include "platform/net/NetworkSystem.h"

namespace motorua {

// Decodes into msg_, which the handlers then read instead of taking the message as a parameter. On
// a server `peer` must index peers_; elsewhere p stays null, which the warnings take to mean the
// server's side.
void NetworkSystem::handle(std::uint32_t peer, std::span<const std::uint8_t> bytes) {
  Peer* p = isServer() ? &peers_[peer] : nullptr;
  if (auto r = msg_.decode(bytes); !r) return warnPeer(p, r.error());
  if (p)
    serverHandle(peer, *p);
  else
    clientHandle();
}

void NetworkSystem::serverHandle(std::uint32_t peer, Peer& p) {
  using wire::MsgType;
  // Hello is the one message that gets through before acceptance. Once accepted, a second Hello
  // reaches the default case and is reported as unexpected.
  if (!p.accepted) {
    if (msg_.type == MsgType::Hello) return acceptHello(peer, p);
    return warnPeer(&p, "message before the handshake");
  }
  const char* why = nullptr;
  switch (msg_.type) {
    case MsgType::Update:
      // An Update holds poses and variables. The poses are taken first, each judged on its own, so
      // they stand even if the variables are then refused.
      takeSamples(&p);
      [[fallthrough]];
    case MsgType::Vars:
      if (!checkEntries(msg_.entries, p.clientId, why))
        return warnPeer(&p, std::string("variable update refused: ") + why);
      // Runs only after the whole batch has passed: if the third of three entries names another
      // client's object, none of the three is applied. Passing the client id as origin keeps the
      // next tick from echoing the values to their writer.
      applyEntries(msg_.entries, p.clientId, true);
      return;
    case MsgType::Transforms:
      takeSamples(&p);
      return;
    case MsgType::ServerCall: {
      const wire::Call& c = msg_.call;
      // The object id and both indices come from the wire, so each is checked before it is used
      // for a lookup.
      NetworkObject* o = findObject(c.netId);
      if (!o) return warnPeer(&p, "server call refused: unknown object");
      if (o->owner_ != p.clientId) return warnPeer(&p, "server call refused: not the owner");
      if (c.behaviour >= o->behaviours_.size())
        return warnPeer(&p, "server call refused: unknown component");
      NetworkBehaviour* b = o->behaviours_[c.behaviour].get();
      // The component existed at binding but has since been destroyed here, so the call is dropped
      // without a warning.
      if (!b) return;
      if (c.call >= b->calls_.size()) return warnPeer(&p, "server call refused: unknown call");
      ServerCallBase& call = *b->calls_[c.call];
      // Starts true so that only an invoke that returns false is reported as wrong arguments.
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
      // Being welcomed opens the way for spawns and updates, but connected_ waits for Ready, so
      // objects can arrive before onClientConnected is raised.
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
      // A repeated Ready raises no second event.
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
        // Only an unspawned scene object matches, and it is reused in place, not instantiated.
        NetworkObject* o = nullptr;
        for (auto* so : sceneObjects_)
          if (so->sceneId_ == s.sceneId && !so->isSpawned()) o = so;
        if (!o) return warnPeer(nullptr, "spawn of an unknown scene object");
        applySpawn(*o, s);
        return;
      }
      // A server cannot make a client build without end.
      if (spawned_.size() >= kMaxRemoteObjects)
        return warnPeer(nullptr, "spawn refused: " + std::to_string(kMaxRemoteObjects) +
                                     " objects are already spawned");
      // Must be set before instantiate: built() reads this header during the build and reports the
      // object back through pendingRemoteMade_. The pointer refers into msg_, so it holds only
      // while this message is handled.
      pendingRemote_ = &s;
      pendingRemoteMade_ = nullptr;
      auto made =
          world_.instantiate(TemplateRef{std::string(s.templateId)}, s.position, s.rotation);
      // built() clears this only when it uses it. After a failed build, or a root without a
      // NetworkObject, a later instance of the same template would otherwise take the stale
      // header.
      pendingRemote_ = nullptr;
      NetworkObject* o = pendingRemoteMade_;
      pendingRemoteMade_ = nullptr;
      if (!made) return warnPeer(nullptr, "spawn of an unknown template");
      if (!o) {
        world_.destroy(*made.value());
        return warnPeer(nullptr, "spawned template has no NetworkObject at its root");
      }
      // The first sample counts as a jump, so the copy stands at the spawn pose at once and later
      // poses blend from there.
      if (NetworkTransform* t = o->sync_.get()) takeSample(*o, *t, s.position, s.rotation);
      return;
    }
    case MsgType::Despawn: {
      NetworkObject* o = findObject(msg_.despawnId);
      if (!o) return warnPeer(nullptr, "despawn of an unknown object");
      // A scene object survives its despawn as a local object and can be matched by a later spawn
      // with the same scene id.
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
      // With the server as sender the ownership test does not apply, but unknown ids, bad indices
      // and wrong value types still refuse the batch.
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

}  // namespace motorua
