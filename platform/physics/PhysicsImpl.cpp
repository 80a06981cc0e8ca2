// The Bullet side of the physics layer: the world, its pair and contact callbacks, and the
// registration of bodies, colliders and joints. Gravity and drag are integrated by us (Bullet's
// are zero), so drag is the v *= max(0, 1 - drag * dt) that content is tuned for. Pairs are
// filtered before Bullet looks for contacts: two kinematic bodies, a body and its own trigger,
// two static colliders never meet, and layers and ignored pairs apply per collider, inside
// compound bodies too. Friction is chosen per contact point: static below a sliding speed,
// dynamic above it.

#include "platform/physics/detail/PhysicsImpl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace motorua::detail {

namespace {

constexpr float kSlidingSpeed = 0.05f;  // m/s: faster tangential motion uses dynamic friction
constexpr float kSleepLinear = 0.08f;   // m/s
constexpr float kSleepAngular = 0.1f;   // rad/s

// Friction and restitution of each new contact point, from the two colliders' materials.
bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int, int) {
  auto colliderFor = [](const btCollisionObjectWrapper* w) -> Collider* {
    if (auto* c = static_cast<ColliderData*>(w->getCollisionShape()->getUserPointer()))
      return c->owner;
    const btCollisionObject* o = w->getCollisionObject();
    if (o->getUserIndex() == kTagCollider)
      return static_cast<ColliderData*>(o->getUserPointer())->owner;
    return nullptr;
  };
  Collider* c0 = colliderFor(w0);
  Collider* c1 = colliderFor(w1);
  static const PhysicMaterial kDefault;
  const PhysicMaterial* m0 = c0 && c0->sharedMaterial() ? c0->sharedMaterial().get() : &kDefault;
  const PhysicMaterial* m1 = c1 && c1->sharedMaterial() ? c1->sharedMaterial().get() : &kDefault;
  btVector3 v(0, 0, 0);
  if (auto* b0 = btRigidBody::upcast(w0->getCollisionObject()))
    v += b0->getVelocityInLocalPoint(cp.getPositionWorldOnA() - b0->getCenterOfMassPosition());
  if (auto* b1 = btRigidBody::upcast(w1->getCollisionObject()))
    v -= b1->getVelocityInLocalPoint(cp.getPositionWorldOnB() - b1->getCenterOfMassPosition());
  btVector3 tangential = v - cp.m_normalWorldOnB * v.dot(cp.m_normalWorldOnB);
  bool sliding = tangential.length2() > kSlidingSpeed * kSlidingSpeed;
  cp.m_combinedFriction = combineMaterialValues(
      sliding ? m0->dynamicFriction : m0->staticFriction, m0->frictionCombine,
      sliding ? m1->dynamicFriction : m1->staticFriction, m1->frictionCombine);
  cp.m_combinedRestitution =
      combineMaterialValues(m0->bounciness, m0->bounceCombine, m1->bounciness, m1->bounceCombine);
  return true;
}

// Per-collider filtering inside compound bodies: ignore pairs and layers.
bool childPair(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* c0 = static_cast<const ColliderData*>(s0->getUserPointer());
  auto* c1 = static_cast<const ColliderData*>(s1->getUserPointer());
  if (!c0 || !c1) return true;
  return c0->impl->pairAllowed(*c0, *c1);
}

}  // namespace

btTransform poseOf(const Transform& t) {
  return btTransform(bt(t.rotation()), bt(t.position()));
}

bool finiteTransform(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  btQuaternion q = t.getRotation();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) &&
         std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
         std::isfinite(q.w());
}

int depthOf(const GameObject& go) {
  int d = 0;
  for (const GameObject* g = go.parent(); g; g = g->parent()) ++d;
  return d;
}

// ---- construction ----

PhysicsImpl::PhysicsImpl(World& w) : world(w) {
  gContactAddedCallback = &contactAdded;
  gCompoundChildShapePairCallback = &childPair;
  gCompoundCompoundChildShapePairCallback = &childPair;
  // Compound against compound goes child by child through the plain compound algorithm:
  // Bullet's own compound-compound one reallocates its pair cache whenever a pair ends.
  dispatcher.registerCollisionCreateFunc(
      COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
      config.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
  dyn.setGravity(btVector3(0, 0, 0));  // gravity is integrated by us, with drag
  dyn.setForceUpdateAllAabbs(false);
  // New pairs are looked for once a step, the moving bodies' tree against itself and against
  // the resting one, rather than body by body as each moves: the cost per body no longer grows
  // with the tree's depth as the world fills.
  broadphase.m_deferedcollide = true;
  dyn.getPairCache()->setOverlapFilterCallback(&filter);
  dyn.getDispatchInfo().m_allowedCcdPenetration = 0.01f;
  anchor.setMassProps(0, btVector3(0, 0, 0));
  prev.reserve(256);
  cur.reserve(256);
}

PhysicsImpl::~PhysicsImpl() {
  for (auto& j : joints)
    if (j->constraint) dyn.removeConstraint(j->constraint.get());
  closeColliderHoles();
  for (auto& c : colliders)
    if (c->object) dyn.removeCollisionObject(c->object.get());
  for (auto& b : bodies) dyn.removeRigidBody(b->body.get());
  for (auto& j : joints) j->owner->data_ = nullptr;
  for (auto& c : colliders) c->owner->data_ = nullptr;
  for (auto& b : bodies) b->owner->data_ = nullptr;
}

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
  int t0 = o0->getUserIndex(), t1 = o1->getUserIndex();
  if (t0 == kTagBody && t1 == kTagBody) {
    auto* b0 = static_cast<BodyData*>(o0->getUserPointer());
    auto* b1 = static_cast<BodyData*>(o1->getUserPointer());
    return !(b0->kinematic && b1->kinematic);
  }
  if (t0 == kTagBody && t1 == kTagCollider) std::swap(o0, o1), std::swap(t0, t1);
  if (t0 == kTagCollider && t1 == kTagBody) {
    auto* c = static_cast<ColliderData*>(o0->getUserPointer());
    auto* b = static_cast<BodyData*>(o1->getUserPointer());
    if (c->body == b) return false;  // a body's own trigger
    if (c->trigger) return true;
    // Static and character colliders only meet dynamic bodies.
    return !b->kinematic;
  }
  if (t0 == kTagCollider && t1 == kTagCollider) {
    auto* c0 = static_cast<ColliderData*>(o0->getUserPointer());
    auto* c1 = static_cast<ColliderData*>(o1->getUserPointer());
    if (c0->trigger == c1->trigger) return false;  // trigger-trigger, static-static
    const ColliderData& zone = c0->trigger ? *c0 : *c1;
    const ColliderData& other = c0->trigger ? *c1 : *c0;
    if (zone.body && other.body == zone.body) return false;
    bool moving = zone.body || other.owner->kind() == Collider::Kind::Character;
    return moving && impl.pairAllowed(*c0, *c1);
  }
  return false;
}

bool PhysicsImpl::pairAllowed(const ColliderData& a, const ColliderData& b) const {
  if (!layersCollide(a.owner->gameObject().layer(), b.owner->gameObject().layer())) return false;
  if (a.owner->ignoredPairs_ > 0 && b.owner->ignoredPairs_ > 0 &&
      ignoredPairs.count(pairKey(a.owner->id_, b.owner->id_)))
    return false;
  return true;
}

void PhysicsImpl::refreshPairs(btCollisionObject* o) {
  if (o && o->getBroadphaseHandle())
    dyn.getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
}

// ---- registration ----

void PhysicsImpl::addBody(Rigidbody& rb) {
  if (rb.data_) return;
  auto b = std::make_unique<BodyData>();
  b->impl = this;
  b->owner = &rb;
  b->order = nextOrder++;
  b->compound = std::make_unique<btCompoundShape>(false, 4);
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, b->compound.get(),
                                                btVector3(1, 1, 1));
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserIndex(kTagBody);
  b->body->setUserIndex2(rb.solverIterations());  // kept there for the island solve
  b->body->setUserPointer(b.get());
  b->body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  // No gyroscopic torque: it would need the inertia of frozen axes (which we make zero), and
  // spinning wheels are steered by game code, not by precession.
  b->body->setFlags(0);
  btTransform p = poseOf(rb.transform());
  if (!finiteTransform(p)) {
    warn("'" + rb.gameObject().path() + "' has a non-finite pose; its body starts at the origin");
    p.setIdentity();
  }
  b->body->setWorldTransform(p);
  b->body->setInterpolationWorldTransform(p);
  b->depth = depthOf(rb.gameObject());
  rb.remote_ = rb.gameObject().remotelyDriven();
  rb.data_ = b.get();
  BodyData& ref = *b;
  bodies.push_back(std::move(b));
  // Added while it still has its mass: Bullet files a body added with none as static for good,
  // and would neither give a kinematic one the speed of its moves nor ever simulate it once
  // it turns dynamic.
  dyn.addRigidBody(ref.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  applyBodyConfig(ref);
  structureDirty = true;
}

void PhysicsImpl::removeBody(BodyData* b) {
  for (auto& j : joints) {
    if (j->a == b || j->b == b) {
      if (j->constraint) dyn.removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
      j->needsBuild = true;
      jointsDirty = true;
    }
  }
  std::vector<ColliderData*> members = b->solids;
  members.insert(members.end(), b->triggers.begin(), b->triggers.end());
  for (auto* c : members) detach(*c);
  dyn.removeRigidBody(b->body.get());
  b->owner->data_ = nullptr;
  std::erase_if(bodies, [&](const std::unique_ptr<BodyData>& p) { return p.get() == b; });
  structureDirty = true;
}

void PhysicsImpl::addCollider(Collider& c) {
  if (c.data_) return;
  auto d = std::make_unique<ColliderData>();
  d->impl = this;
  d->owner = &c;
  c.data_ = d.get();
  buildShape(*d);
  d->slot = colliders.size();
  colliders.push_back(std::move(d));
  structureDirty = true;
}

void PhysicsImpl::removeCollider(ColliderData* c) {
  raiseExitsFor(c);
  detach(*c);
  c->owner->data_ = nullptr;
  std::unique_ptr<ColliderData>& entry = colliders[c->slot];
  if (entry.get() != c) return;
  std::unique_ptr<ColliderData> gone = std::move(entry);
  ++colliderHoles;
}

void PhysicsImpl::closeColliderHoles() {
  if (colliderHoles == 0) return;
  std::erase(colliders, nullptr);
  for (std::size_t i = 0; i < colliders.size(); ++i) colliders[i]->slot = i;
  colliderHoles = 0;
}

void PhysicsImpl::addJoint(ConfigurableJoint& j) {
  if (j.data_) return;
  auto d = std::make_unique<JointData>();
  d->impl = this;
  d->owner = &j;
  j.data_ = d.get();
  joints.push_back(std::move(d));
  jointsDirty = true;
}

void PhysicsImpl::removeJoint(JointData* j) {
  if (j->constraint) dyn.removeConstraint(j->constraint.get());
  j->owner->data_ = nullptr;
  std::erase_if(joints, [&](const std::unique_ptr<JointData>& p) { return p.get() == j; });
}

}  // namespace motorua::detail
