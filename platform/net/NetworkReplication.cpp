// Replication: variables, server calls and poses. A write marks its variable dirty once per tick;
// the tick sends every dirty variable to each receiver that may read it, in write order, with the
// tick's poses inside the same reliable message when there are both. The server relays a client's
// changes to the others, never back to the writer, and never lets a client write what it does not
// own. Poses alone go unreliable, each with a sequence, so one overtaken by a newer one is
// dropped; remote copies interpolate towards the newest and teleport on a large jump.

#include "platform/net/NetworkSystem.h"

#include <algorithm>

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

void NetworkSystem::varWritten(NetVarBase& v) {
  if (role_ != Role::None) markDirty(v, localClientId_);
}

void NetworkSystem::markDirty(NetVarBase& v, std::uint64_t origin) {
  v.dirtyOrigin_ = origin;
  if (v.dirty_) return;
  v.dirty_ = true;
  dirty_.push_back({Ref<NetworkBehaviour>(v.owner_), v.index_});
}

void NetworkSystem::clearDirty() {
  for (auto& d : dirty_)
    if (auto* b = d.behaviour.get(); b && d.var < b->vars_.size()) {
      b->vars_[d.var]->dirty_ = false;
      b->vars_[d.var]->sent();
    }
  dirty_.clear();
}

void NetworkSystem::dropUnchanged() {
  // A variable sent in steps that is back on, or never left, the step it was last sent at.
  std::erase_if(dirty_, [](const Dirty& d) {
    NetworkBehaviour* b = d.behaviour.get();
    if (!b || d.var >= b->vars_.size() || !b->vars_[d.var]->sameAsSent()) return false;
    b->vars_[d.var]->dirty_ = false;
    return true;
  });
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
    if (!v.accepts(e.value.kind)) {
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
    if (isServer() && role_ != Role::None) markDirty(v, origin);
  }
}

void NetworkSystem::tick() {
  ticks_->raise(world_);
  if (role_ == Role::None) return;
  dropUnchanged();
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
  clearDirty();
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
    v.encode(varsBuilder_.entry(o->netId_, b->index_, v.index_, v.wireKind()));
  }
  return varsBuilder_.entries() > 0;
}

void NetworkSystem::sendTickTo(std::uint32_t peer, bool vars,
                               std::span<const wire::TransformSample> samples) {
  // A tick with variable changes sends its poses inside the reliable update: one message and
  // one transport command instead of two. Poses alone go unreliable.
  out_.clear();
  if (vars) {
    std::size_t poses = varsBuilder_.finish(out_, samples);
    sendToPeer(peer, wire::Channel::Reliable, out_, poses);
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
      // A pose that would go out as the bytes sent last is not sent again, but once a second,
      // in case that last one was lost.
      if (t->sent_ && wire::samePoseOnWire(p, r, t->sentPos_, t->sentRot_) &&
          ++t->unchangedTicks_ < tickRate_)
        continue;
      t->sent_ = true;
      t->unchangedTicks_ = 0;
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
    // A motion, not a jump: the copy's kinematic bodies carry its speed into what they touch.
    o->transform().moveTo(lerp(t->fromPos_, t->samplePos_, t->blend_),
                          slerp(t->fromRot_, t->sampleRot_, t->blend_));
  }
}

}  // namespace motorua
