// Trigger and collision events: pairs of colliders found after each step, compared with the
// step before to raise enter, stay and exit.

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua::detail {

namespace {
constexpr float kContactSlop = 0.01f;
// The values index kNames in both send functions, so the orders must match.
enum Phase { kEnter, kStay, kExit };

template <class F>
void sendTo(World& world, GameObject& go, const char* what, F&& f) {
  if (go.isDestroyed()) return;
  // Indexing with size() read again on each pass tolerates a callback that adds components, where
  // held iterators could become invalid.
  for (size_t i = 0; i < go.components().size(); ++i) {
    Component* c = go.components()[i].get();
    if (c->isDestroyed() || !c->created()) continue;
    world.guarded(what, c, [&] { f(*c); });
  }
}
}  // namespace

void PhysicsImpl::collectContacts() {
  cur.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    // Bullet keeps manifolds for pairs whose bounds overlap without touching; those have no
    // points.
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      ColliderData* c0 = colliderOf(o0, p.m_index0);
      ColliderData* c1 = colliderOf(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool trig = c0->trigger || c1->trigger;
      // Solid contacts count while up to 1 cm apart, so a resting body does not flicker between
      // enter and exit. Triggers need real touch: a gap of 0.005 passes for solids but not for a
      // zone.
      if (p.getDistance() > (trig ? 0.0f : kContactSlop)) continue;
      std::uint64_t key = pairKey(c0->owner->id_, c1->owner->id_);
      // The lower id becomes a, whichever way round Bullet holds the bodies. Records of one pair
      // therefore agree on sides and normal direction and can be merged below.
      bool zeroIsA = c0->owner->id_ < c1->owner->id_;
      ContactRecord* r = nullptr;
      // Looks only at the last record, which suits points of one manifold arriving in a row;
      // repeats further back are joined after the sort.
      if (!cur.empty() && cur.back().key == key) {
        r = &cur.back();
      } else {
        cur.emplace_back();
        r = &cur.back();
        r->key = key;
        r->a = zeroIsA ? c0 : c1;
        r->b = zeroIsA ? c1 : c0;
        r->trigger = trig;
      }
      // Bullet's normal points from its second body towards its first, so after this the normal
      // points from b towards a.
      btVector3 normalA = zeroIsA ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
      if (r->count < int(r->points.size())) {
        ContactPoint& cp = r->points[size_t(r->count++)];
        cp.point = vec(p.getPositionWorldOnB());
        cp.normal = vec(normalA);
        cp.separation = p.getDistance();
      }
      // Outside the limit on stored points, so the impulse sums every accepted contact.
      r->impulse += normalA * p.getAppliedImpulse();
    }
  }
  std::sort(cur.begin(), cur.end(),
            [](const ContactRecord& x, const ContactRecord& y) { return x.key < y.key; });
  // Merge records of one pair found in several manifolds.
  size_t w = 0;
  // Compacts in place: w counts finished records and never passes i. Sorted keys 2, 2, 7 end as
  // two records, the first with both impulses added.
  for (size_t i = 0; i < cur.size(); ++i) {
    if (w > 0 && cur[w - 1].key == cur[i].key) {
      ContactRecord& d = cur[w - 1];
      for (int k = 0; k < cur[i].count && d.count < int(d.points.size()); ++k)
        d.points[size_t(d.count++)] = cur[i].points[size_t(k)];
      d.impulse += cur[i].impulse;
    } else {
      if (w != i) cur[w] = cur[i];
      ++w;
    }
  }
  cur.resize(w);
}

void PhysicsImpl::dispatchEvents() {
  // Tells raiseExitsFor, which callbacks can reach by removing a collider, to search cur as well.
  // It only marks records dead and erases none, so the indices and references here stay valid.
  dispatching = true;
  size_t i = 0, j = 0;
  while (i < prev.size() || j < cur.size()) {
    // Walks two lists sorted by key: with 3 and 5 in prev and 5 and 9 in cur, 3 exits, 5 stays and
    // 9 enters.
    if (j < cur.size() && (i >= prev.size() || cur[j].key < prev[i].key)) {
      ContactRecord& r = cur[j++];
      if (!r.alive) continue;
      r.reported = true;
      r.trigger ? sendTrigger(r, kEnter) : sendCollision(r, kEnter);
    } else if (i < prev.size() && (j >= cur.size() || prev[i].key < cur[j].key)) {
      ContactRecord& r = prev[i++];
      if (!r.alive) continue;
      // Marked dead before sending, so a callback that removes one of the colliders does not raise
      // this exit twice.
      r.alive = false;
      r.trigger ? sendTrigger(r, kExit) : sendCollision(r, kExit);
    } else {
      ContactRecord& was = prev[i++];
      ContactRecord& r = cur[j++];
      if (!r.alive) continue;
      r.reported = true;
      // A dead old record has already had its exit, so the pair enters anew instead of staying.
      int phase = was.alive ? kStay : kEnter;
      was.alive = false;
      r.trigger ? sendTrigger(r, phase) : sendCollision(r, phase);
    }
  }
  dispatching = false;
  // Erasing keeps the key order, which the next walk over prev relies on.
  std::erase_if(cur, [](const ContactRecord& r) { return !r.alive; });
  prev.swap(cur);
  cur.clear();
}

void PhysicsImpl::raiseExitsFor(ColliderData* c) {
  auto involves = [&](const ContactRecord& r) { return r.alive && (r.a == c || r.b == c); };
  for (size_t i = 0; i < prev.size(); ++i) {
    if (!involves(prev[i])) continue;
    prev[i].alive = false;
    bool alreadyExited = false;
    if (dispatching) {
      // Finds the pair's newer record, relying on the sort in collectContacts. Killing it too
      // stops the running dispatch from reporting the pair after its exit.
      auto it = std::lower_bound(cur.begin(), cur.end(), prev[i].key,
                                 [](const ContactRecord& r, std::uint64_t k) { return r.key < k; });
      if (it != cur.end() && it->key == prev[i].key) {
        alreadyExited = !it->alive;
        it->alive = false;
      }
    }
    if (!alreadyExited) {
      ContactRecord r = prev[i];
      // The stored points belong to an earlier moment, so the exit carries none.
      r.count = 0;
      r.trigger ? sendTrigger(r, kExit) : sendCollision(r, kExit);
    }
  }
  if (dispatching) {
    for (size_t i = 0; i < cur.size(); ++i) {
      if (!involves(cur[i])) continue;
      cur[i].alive = false;
      // A pair not yet reported is dropped silently: its enter was not sent, so no exit is due.
      if (cur[i].reported) {
        ContactRecord r = cur[i];
        r.count = 0;
        r.trigger ? sendTrigger(r, kExit) : sendCollision(r, kExit);
      }
    }
  }
}

void PhysicsImpl::sendTrigger(ContactRecord& r, int phase) {
  // The zone's object hears first, then the other collider's object, then the object of the
  // other's body if that is a different one. The zone's own body object is not told.
  ColliderData* zone = r.a->trigger ? r.a : r.b;
  ColliderData* other = zone == r.a ? r.b : r.a;
  Collider& zoneC = *zone->owner;
  Collider& otherC = *other->owner;
  // Looked up before any send, since a callback may detach the collider from its body.
  GameObject* bodyObject = other->body ? &other->body->owner->gameObject() : nullptr;
  static constexpr const char* kNames[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
  const char* name = kNames[phase];
  auto call = [phase](Component& c, Collider& with) {
    if (phase == kEnter)
      c.onTriggerEnter(with);
    else if (phase == kStay)
      c.onTriggerStay(with);
    else
      c.onTriggerExit(with);
  };
  // A callback may take either collider out of the world; later sends then stop.
  auto stillThere = [&] { return zoneC.data_ == zone && otherC.data_ == other; };
  // Exits go to all receivers even if a callback removes a collider meanwhile; enter and stay stop
  // there.
  bool exit = phase == kExit;
  GameObject& zoneObject = zoneC.gameObject();
  GameObject& otherObject = otherC.gameObject();
  sendTo(world, zoneObject, name, [&](Component& c) { call(c, otherC); });
  if (!exit && !stillThere()) return;
  sendTo(world, otherObject, name, [&](Component& c) { call(c, zoneC); });
  if (!exit && !stillThere()) return;
  if (bodyObject && bodyObject != &otherObject)
    sendTo(world, *bodyObject, name, [&](Component& c) { call(c, zoneC); });
}

void PhysicsImpl::sendCollision(ContactRecord& r, int phase) {
  static constexpr const char* kNames[] = {"onCollisionEnter", "onCollisionStay",
                                           "onCollisionExit"};
  const char* name = kNames[phase];
  auto call = [phase](Component& c, const Collision& col) {
    if (phase == kEnter)
      c.onCollisionEnter(col);
    else if (phase == kStay)
      c.onCollisionStay(col);
    else
      c.onCollisionExit(col);
  };
  Collider& ca = *r.a->owner;
  Collider& cb = *r.b->owner;
  ColliderData* da = r.a;
  ColliderData* db = r.b;
  auto stillThere = [&] { return ca.data_ == da && cb.data_ == db; };
  // Builds the event as seen from self. The record is stored from a's side, so b's report flips
  // impulse and normals to make each side's normals point towards itself.
  auto report = [&](ColliderData* self, ColliderData* other, bool flip) {
    Collision col;
    col.collider = other->owner;
    col.rigidbody = other->body ? other->body->owner : nullptr;
    col.gameObject = &other->owner->gameObject();
    col.thisCollider = self->owner;
    btVector3 vs = self->body ? self->body->preVelocity : btVector3(0, 0, 0);
    btVector3 vo = other->body ? other->body->preVelocity : btVector3(0, 0, 0);
    // The other's velocity minus self's, from the saved preVelocity: self at 3 and other at -2
    // along x give -5. A collider without a body counts as still.
    col.relativeVelocity = vec(vo - vs);
    col.impulse = vec(flip ? -r.impulse : r.impulse);
    col.contactCount = r.count;
    for (int k = 0; k < r.count; ++k) {
      col.contacts[size_t(k)] = r.points[size_t(k)];
      if (flip) col.contacts[size_t(k)].normal = -col.contacts[size_t(k)].normal;
    }
    GameObject& own = self->owner->gameObject();
    GameObject* bodyObject = self->body ? &self->body->owner->gameObject() : nullptr;
    sendTo(world, own, name, [&](Component& c) { call(c, col); });
    if (bodyObject && bodyObject != &own && (phase == kExit || stillThere()))
      sendTo(world, *bodyObject, name, [&](Component& c) { call(c, col); });
  };
  report(da, db, false);
  if (phase != kExit && !stillThere()) return;
  report(db, da, true);
}

}  // namespace motorua::detail
