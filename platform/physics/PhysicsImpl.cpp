// The Bullet side of the physics layer: registration, structure sync, the step, events.

#include "platform/physics/detail/PhysicsImpl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace motorua::detail {

namespace {

constexpr float kSlidingSpeed = 0.05f;  // m/s: faster tangential motion uses dynamic friction
constexpr float kSleepLinear = 0.08f;   // m/s
constexpr float kSleepAngular = 0.1f;   // rad/s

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
  dyn.getPairCache()->setOverlapFilterCallback(&filter);
  dyn.getDispatchInfo().m_allowedCcdPenetration = 0.01f;
  anchor.setMassProps(0, btVector3(0, 0, 0));
  prev.reserve(256);
  cur.reserve(256);
}

PhysicsImpl::~PhysicsImpl() {
  for (auto& j : joints)
    if (j->constraint) dyn.removeConstraint(j->constraint.get());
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
  if (!ignoredPairs.empty() && ignoredPairs.count(pairKey(a.owner->id_, b.owner->id_)))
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
  rb.data_ = b.get();
  BodyData& ref = *b;
  bodies.push_back(std::move(b));
  applyBodyConfig(ref);
  dyn.addRigidBody(ref.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  structureDirty = true;
}

void PhysicsImpl::removeBody(BodyData* b) {
  for (auto& j : joints) {
    if (j->a == b || j->b == b) {
      if (j->constraint) dyn.removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
      j->needsBuild = true;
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
  colliders.push_back(std::move(d));
  structureDirty = true;
}

void PhysicsImpl::removeCollider(ColliderData* c) {
  raiseExitsFor(c);
  detach(*c);
  c->owner->data_ = nullptr;
  std::erase_if(colliders, [&](const std::unique_ptr<ColliderData>& p) { return p.get() == c; });
}

void PhysicsImpl::addJoint(ConfigurableJoint& j) {
  if (j.data_) return;
  auto d = std::make_unique<JointData>();
  d->impl = this;
  d->owner = &j;
  j.data_ = d.get();
  joints.push_back(std::move(d));
}

void PhysicsImpl::removeJoint(JointData* j) {
  if (j->constraint) dyn.removeConstraint(j->constraint.get());
  j->owner->data_ = nullptr;
  std::erase_if(joints, [&](const std::unique_ptr<JointData>& p) { return p.get() == j; });
}

// ---- colliders ----

void PhysicsImpl::buildShape(ColliderData& c) {
  c.shape.reset();
  c.meshArray.reset();
  Collider& col = *c.owner;
  Vec3 s = col.transform().lossyScale();
  s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  c.builtScale = col.transform().lossyScale();
  float maxS = std::max(s.x, std::max(s.y, s.z));
  auto bad = [&](const char* what) {
    warn("collider on '" + col.gameObject().path() + "' has " + what + "; it is left out");
  };
  switch (col.kind()) {
    case Collider::Kind::Box: {
      Vec3 he = scale(static_cast<BoxCollider&>(col).size(), s) * 0.5f;
      he = {std::max(std::fabs(he.x), 1e-4f), std::max(std::fabs(he.y), 1e-4f),
            std::max(std::fabs(he.z), 1e-4f)};
      if (!he.isFinite()) return bad("a non-finite size");
      auto box = std::make_unique<btBoxShape>(bt(he));
      float minHe = std::min(he.x, std::min(he.y, he.z));
      box->setMargin(std::min(0.04f, 0.2f * minHe));
      c.halfExtents = bt(he);
      c.volume = 8 * he.x * he.y * he.z;
      c.shape = std::move(box);
      break;
    }
    case Collider::Kind::Sphere: {
      float r = std::max(std::fabs(static_cast<SphereCollider&>(col).radius()) * maxS, 1e-4f);
      if (!std::isfinite(r)) return bad("a non-finite radius");
      c.radius = r;
      c.volume = 4.0f / 3.0f * kPi * r * r * r;
      c.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case Collider::Kind::Capsule:
    case Collider::Kind::Character: {
      float radius, height;
      int axis = 1;
      if (col.kind() == Collider::Kind::Capsule) {
        auto& cap = static_cast<CapsuleCollider&>(col);
        axis = std::clamp(cap.direction(), 0, 2);
        float across = axis == 0   ? std::max(s.y, s.z)
                       : axis == 1 ? std::max(s.x, s.z)
                                   : std::max(s.x, s.y);
        radius = std::fabs(cap.radius()) * across;
        height = std::fabs(cap.height()) * s[axis];
      } else {
        auto& cc = static_cast<CharacterController&>(col);
        radius = std::fabs(cc.radius());
        height = std::fabs(cc.height());
      }
      radius = std::max(radius, 1e-4f);
      if (!std::isfinite(radius) || !std::isfinite(height)) return bad("non-finite dimensions");
      float cyl = std::max(0.0f, height - 2 * radius);
      c.radius = radius;
      c.halfLength = cyl * 0.5f;
      c.axis = axis;
      c.volume = kPi * radius * radius * cyl + 4.0f / 3.0f * kPi * radius * radius * radius;
      if (axis == 0)
        c.shape = std::make_unique<btCapsuleShapeX>(radius, cyl);
      else if (axis == 2)
        c.shape = std::make_unique<btCapsuleShapeZ>(radius, cyl);
      else
        c.shape = std::make_unique<btCapsuleShape>(radius, cyl);
      break;
    }
    case Collider::Kind::Mesh: {
      auto& mesh = static_cast<MeshCollider&>(col);
      const auto& v = mesh.vertices();
      const auto& t = mesh.triangles();
      if (t.empty() || t.size() % 3 != 0) return bad("no whole triangles");
      for (int i : t)
        if (i < 0 || size_t(i) >= v.size()) return bad("a triangle index out of range");
      c.meshVertices.clear();
      for (Vec3 p : v) {
        Vec3 q = scale(p, col.transform().lossyScale());
        if (!q.isFinite()) return bad("a non-finite vertex");
        c.meshVertices.push_back(q.x);
        c.meshVertices.push_back(q.y);
        c.meshVertices.push_back(q.z);
      }
      c.meshIndices = t;
      c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          int(t.size() / 3), c.meshIndices.data(), int(3 * sizeof(int)), int(v.size()),
          c.meshVertices.data(), int(3 * sizeof(btScalar)));
      c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true);
      c.volume = 0;
      break;
    }
  }
  if (c.shape) c.shape->setUserPointer(&c);
}

BodyData* PhysicsImpl::resolveBody(const ColliderData& c) const {
  if (c.owner->kind() == Collider::Kind::Character || c.owner->kind() == Collider::Kind::Mesh)
    return nullptr;
  for (const GameObject* g = &c.owner->gameObject(); g; g = g->parent()) {
    for (auto& comp : g->components()) {
      if (comp->isDestroyed()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->data_) return rb->data_;
    }
  }
  return nullptr;
}

btTransform PhysicsImpl::colliderPose(const ColliderData& c) const {
  const Transform& t = c.owner->transform();
  Vec3 center = c.owner->center();
  return btTransform(bt(t.rotation()), bt(t.transformPoint(center)));
}

btTransform PhysicsImpl::colliderWorld(const ColliderData& c) const {
  if (c.object) return c.object->getWorldTransform();
  if (c.body && c.childIndex >= 0 && c.childIndex < c.body->compound->getNumChildShapes())
    return c.body->body->getWorldTransform() * c.body->compound->getChildTransform(c.childIndex);
  return colliderPose(c);
}

void PhysicsImpl::attach(ColliderData& c, BodyData* body) {
  if (!c.shape) return;
  Collider& col = *c.owner;
  c.trigger = col.isTrigger() && col.kind() != Collider::Kind::Character;
  bool character = col.kind() == Collider::Kind::Character;
  if (character || c.trigger || !body || col.kind() == Collider::Kind::Mesh) {
    btTransform pose = colliderPose(c);
    if (!finiteTransform(pose)) {
      warn("collider on '" + col.gameObject().path() + "' has a non-finite pose");
      return;
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(c.shape.get());
    o->setWorldTransform(pose);
    o->setInterpolationWorldTransform(pose);
    o->setUserIndex(kTagCollider);
    o->setUserPointer(&c);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    bool follows = c.trigger && body && col.kind() != Collider::Kind::Mesh;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= (character || follows) ? btCollisionObject::CF_KINEMATIC_OBJECT
                                    : btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    if (c.trigger || character)
      o->forceActivationState(DISABLE_DEACTIVATION);
    else
      o->forceActivationState(ISLAND_SLEEPING);
    dyn.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.object = std::move(o);
    if (follows) {
      c.body = body;
      body->triggers.push_back(&c);
      c.localInBody = objectPose(*body).inverse() * pose;
    }
  } else {
    c.body = body;
    body->solids.push_back(&c);
    body->shapeDirty = true;
  }
  c.inWorld = true;
}

void PhysicsImpl::detach(ColliderData& c) {
  if (c.object) {
    dyn.removeCollisionObject(c.object.get());
    c.object.reset();
  }
  if (c.body) {
    BodyData& b = *c.body;
    if (std::find(b.solids.begin(), b.solids.end(), &c) != b.solids.end()) {
      std::erase(b.solids, &c);
      if (c.shape) b.compound->removeChildShape(c.shape.get());
      b.shapeDirty = true;
    }
    std::erase(b.triggers, &c);
  }
  c.body = nullptr;
  c.inWorld = false;
  c.childIndex = -1;
}

ColliderData* PhysicsImpl::colliderOf(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kTagCollider) return static_cast<ColliderData*>(o->getUserPointer());
  if (o->getUserIndex() == kTagBody) {
    auto* b = static_cast<BodyData*>(o->getUserPointer());
    if (childIndex < 0 || childIndex >= b->compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderData*>(b->compound->getChildShape(childIndex)->getUserPointer());
  }
  return nullptr;
}

bool PhysicsImpl::contains(const ColliderData& c, const btVector3& p) const {
  btVector3 q = colliderWorld(c).invXform(p);
  switch (c.owner->kind()) {
    case Collider::Kind::Box:
      return std::fabs(q.x()) < c.halfExtents.x() && std::fabs(q.y()) < c.halfExtents.y() &&
             std::fabs(q.z()) < c.halfExtents.z();
    case Collider::Kind::Sphere:
      return q.length2() < c.radius * c.radius;
    case Collider::Kind::Capsule:
    case Collider::Kind::Character: {
      btScalar along = std::clamp(btScalar(q[c.axis]), -c.halfLength, c.halfLength);
      btVector3 onAxis(0, 0, 0);
      onAxis[c.axis] = along;
      return (q - onAxis).length2() < c.radius * c.radius;
    }
    case Collider::Kind::Mesh:
      return false;
  }
  return false;
}

// ---- bodies ----

btTransform PhysicsImpl::objectPose(const BodyData& b) const {
  const btTransform& t = b.body->getWorldTransform();
  return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * b.com);
}

btTransform PhysicsImpl::comTransform(const BodyData& b, const btTransform& pose) const {
  return btTransform(pose.getBasis(), pose.getOrigin() + pose.getBasis() * b.com);
}

void PhysicsImpl::applyBodyConfig(BodyData& b) {
  Rigidbody& rb = *b.owner;
  btRigidBody& body = *b.body;
  bool kin = rb.isKinematic_;
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  RigidbodyConstraints c = rb.constraints();
  body.setLinearFactor(btVector3(has(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                 has(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                 has(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
  btVector3 inertia = b.inertia;
  if (has(c, RigidbodyConstraints::FreezeRotationX)) inertia.setX(0);
  if (has(c, RigidbodyConstraints::FreezeRotationY)) inertia.setY(0);
  if (has(c, RigidbodyConstraints::FreezeRotationZ)) inertia.setZ(0);
  if (kin) {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setMassProps(rb.mass_, inertia);
    if (b.kinematic || body.getActivationState() == DISABLE_DEACTIVATION)
      body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  body.updateInertiaTensor();
  if (b.kinematic != kin) {
    b.kinematic = kin;
    b.hasMove = false;
    refreshPairs(&body);
  }
  if (rb.collisionDetectionMode() != CollisionDetectionMode::Discrete && b.compound) {
    btVector3 mn, mx;
    b.compound->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    btScalar r = std::max(btScalar(0.01f), std::min(half.x(), std::min(half.y(), half.z())));
    if (b.solids.empty()) r = 0.05f;
    body.setCcdMotionThreshold(r * 0.5f);
    body.setCcdSweptSphereRadius(r * 0.8f);
  } else {
    body.setCcdMotionThreshold(0);
    body.setCcdSweptSphereRadius(0);
  }
}

void PhysicsImpl::rebuildBody(BodyData& b) {
  b.shapeDirty = false;
  Rigidbody& rb = *b.owner;
  btCompoundShape& cs = *b.compound;
  while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
  btTransform pose = poseOf(rb.transform());
  bool posesGood = finiteTransform(pose);
  if (!posesGood) pose = objectPose(b);
  btTransform inv = pose.inverse();
  btVector3 centroid(0, 0, 0);
  float volume = 0;
  for (ColliderData* c : b.solids) {
    // Bad poses never reach Bullet: a collider keeps its last good place in the body.
    btTransform local = inv * colliderPose(*c);
    if (posesGood && finiteTransform(local)) c->localInBody = local;
    centroid += c->localInBody.getOrigin() * c->volume;
    volume += c->volume;
  }
  btVector3 com = rb.automaticCenterOfMass_ ? (volume > 0 ? centroid / volume : btVector3(0, 0, 0))
                                            : bt(rb.centerOfMass_);
  if (com != b.com) ++b.comVersion;
  b.com = com;
  btVector3 inertia(0, 0, 0);
  for (size_t i = 0; i < b.solids.size(); ++i) {
    ColliderData* c = b.solids[i];
    btTransform child(c->localInBody.getBasis(), c->localInBody.getOrigin() - com);
    cs.addChildShape(child, c->shape.get());
    c->childIndex = int(i);
    float m = volume > 0 ? rb.mass_ * c->volume / volume : rb.mass_ / float(b.solids.size());
    btVector3 local;
    c->shape->calculateLocalInertia(m, local);
    const btMatrix3x3& r = child.getBasis();
    btVector3 d = child.getOrigin();
    for (int k = 0; k < 3; ++k) {
      btScalar rotated = 0;  // diagonal of R diag(local) R^T
      for (int j = 0; j < 3; ++j) rotated += r[k][j] * r[k][j] * local[j];
      inertia[k] += rotated + m * (d.length2() - d[k] * d[k]);
    }
  }
  if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (rb.mass_ / 6.0f);
  b.inertia = inertia;
  cs.recalculateLocalAabb();
  btTransform t = comTransform(b, pose);
  b.body->setWorldTransform(t);
  b.body->setInterpolationWorldTransform(t);
  applyBodyConfig(b);
  if (b.body->getBroadphaseHandle()) dyn.updateSingleAabb(b.body.get());
  for (ColliderData* c : b.triggers) {
    btTransform local = inv * colliderPose(*c);
    if (posesGood && finiteTransform(local)) c->localInBody = local;
  }
  followBody(b);
}

void PhysicsImpl::followBody(BodyData& b) {
  if (b.triggers.empty()) return;
  btTransform pose = objectPose(b);
  for (ColliderData* c : b.triggers) {
    if (!c->object) continue;
    btTransform t = pose * c->localInBody;
    c->object->setInterpolationWorldTransform(c->object->getWorldTransform());
    c->object->setWorldTransform(t);
    dyn.updateSingleAabb(c->object.get());
  }
}

void PhysicsImpl::teleport(BodyData& b) {
  btTransform pose = poseOf(b.owner->transform());
  if (!finiteTransform(pose)) {
    warn("refused a non-finite pose for the body of '" + b.owner->gameObject().path() + "'");
    return;
  }
  btTransform t = comTransform(b, pose);
  b.body->setWorldTransform(t);
  b.body->setInterpolationWorldTransform(t);
  b.body->updateInertiaTensor();
  b.hasMove = false;
  if (b.body->getBroadphaseHandle()) dyn.updateSingleAabb(b.body.get());
  b.body->activate(true);
  followBody(b);
}

void PhysicsImpl::limitAngular(BodyData& b) {
  btRigidBody& body = *b.body;
  Rigidbody& rb = *b.owner;
  btVector3 w = body.getAngularVelocity();
  RigidbodyConstraints c = rb.constraints();
  if (int(c) & int(RigidbodyConstraints::FreezeRotation)) {
    const btMatrix3x3& r = body.getWorldTransform().getBasis();
    btVector3 local = r.transpose() * w;
    if (has(c, RigidbodyConstraints::FreezeRotationX)) local.setX(0);
    if (has(c, RigidbodyConstraints::FreezeRotationY)) local.setY(0);
    if (has(c, RigidbodyConstraints::FreezeRotationZ)) local.setZ(0);
    w = r * local;
  }
  float maxW = rb.maxAngularVelocity_;
  if (std::isfinite(maxW) && w.length2() > maxW * maxW) w *= maxW / w.length();
  body.setAngularVelocity(w);
  body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
}

void PhysicsImpl::integrate(BodyData& b, float dt) {
  btRigidBody& body = *b.body;
  Rigidbody& rb = *b.owner;
  btScalar invM = body.getInvMass();
  btVector3 v = body.getLinearVelocity();
  btVector3 dv = (b.force * dt + b.impulse) * invM + b.accel * dt + b.velChange;
  if (rb.useGravity_) dv += bt(gravity) * dt;
  v += dv;
  v *= std::max(0.0f, 1.0f - rb.drag_ * dt);
  body.setLinearVelocity(v);
  btVector3 w = body.getAngularVelocity();
  w += body.getInvInertiaTensorWorld() * (b.torque * dt + b.angImpulse) + b.angAccel * dt +
       b.angVelChange;
  w *= std::max(0.0f, 1.0f - rb.angularDrag_ * dt);
  body.setAngularVelocity(w);
  limitAngular(b);
  b.force = b.impulse = b.accel = b.velChange = btVector3(0, 0, 0);
  b.torque = b.angImpulse = b.angAccel = b.angVelChange = btVector3(0, 0, 0);
  b.pending = false;
}

// ---- structure ----

void PhysicsImpl::sync() {
  if (structureDirty) {
    structureDirty = false;
    for (auto& b : bodies) b->depth = depthOf(b->owner->gameObject());
    std::sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) {
      return x->depth != y->depth ? x->depth < y->depth : x->order < y->order;
    });
    for (auto& c : colliders) {
      BodyData* want = resolveBody(*c);
      bool trig = c->owner->isTrigger() && c->owner->kind() != Collider::Kind::Character;
      if (c->needsReshape) {
        detach(*c);
        buildShape(*c);
        c->needsReshape = false;
      }
      if (!c->inWorld || want != c->body || trig != c->trigger) {
        detach(*c);
        attach(*c, want);
      }
    }
  }
  for (auto& b : bodies)
    if (b->shapeDirty) rebuildBody(*b);
  for (auto& j : joints) {
    if (j->needsBuild)
      buildJoint(*j);
    else if (j->constraint)
      refreshJointFrames(*j);
  }
}

void PhysicsImpl::transformWritten(GameObject& root) {
  if (bodies.empty() && colliders.empty()) return;
  const Transform& rootT = root.transform();
  auto walk = [&](auto& self, GameObject& g) -> void {
    for (size_t i = 0; i < g.components().size(); ++i) {
      Component* comp = g.components()[i].get();
      if (auto* rb = dynamic_cast<Rigidbody*>(comp)) {
        if (rb->data_) teleport(*rb->data_);
      } else if (auto* col = dynamic_cast<Collider*>(comp)) {
        ColliderData* c = col->data_;
        if (!c) continue;
        if (!(col->transform().lossyScale() == c->builtScale)) {
          c->needsReshape = true;
          structureDirty = true;
        }
        if (resolveBody(*c) != c->body && c->owner->kind() != Collider::Kind::Mesh)
          structureDirty = true;
        bool bodyMoved = c->body && c->body->owner->transform().isChildOf(rootT);
        if (c->object) {
          btTransform pose = colliderPose(*c);
          if (!finiteTransform(pose)) {
            warn("refused a non-finite pose for the collider of '" + g.path() + "'");
            continue;
          }
          if (c->body && !bodyMoved) c->localInBody = objectPose(*c->body).inverse() * pose;
          c->object->setWorldTransform(pose);
          c->object->setInterpolationWorldTransform(pose);
          dyn.updateSingleAabb(c->object.get());
        } else if (c->body && !bodyMoved) {
          c->body->shapeDirty = true;
        }
      }
    }
    for (auto* ch : g.transform().children()) self(self, ch->gameObject());
  };
  walk(walk, root);
}

// ---- the step ----

void PhysicsImpl::step() {
  sync();
  const float dt = float(world.fixedDeltaTime());
  // Joint springs first: their dampers see the velocities the last solve left, not this
  // step's gravity and forces, which contacts and locks will take out again.
  for (auto& j : joints)
    if (j->constraint) applyJointDrives(*j, dt, false);
  for (auto& bp : bodies) {
    BodyData& b = *bp;
    btRigidBody& body = *b.body;
    if (b.kinematic) {
      body.setInterpolationWorldTransform(body.getWorldTransform());
      if (b.hasMove) {
        body.setWorldTransform(comTransform(b, b.moveTarget));
        dyn.updateSingleAabb(&body);
      }
      b.preVelocity = btVector3(0, 0, 0);
      continue;
    }
    if (b.pending) body.activate(true);
    if (!body.isActive()) {
      b.force = b.impulse = b.accel = b.velChange = btVector3(0, 0, 0);
      b.torque = b.angImpulse = b.angAccel = b.angVelChange = btVector3(0, 0, 0);
      b.preVelocity = btVector3(0, 0, 0);
      continue;
    }
    integrate(b, dt);
  }
  for (auto& j : joints)
    if (j->constraint) applyJointDrives(*j, dt, true);
  for (auto& bp : bodies) {
    BodyData& b = *bp;
    if (!b.kinematic) b.preVelocity = b.body->getLinearVelocity();
  }

  dyn.stepSimulation(dt, 0, dt);

  for (auto& bp : bodies) {
    BodyData& b = *bp;
    btRigidBody& body = *b.body;
    if (b.kinematic) {
      b.preVelocity = body.getLinearVelocity();
      if (b.hasMove) {
        b.hasMove = false;
        btTransform pose = objectPose(b);
        b.owner->transform().setPoseSilently(vec(pose.getOrigin()), quat(pose.getRotation()));
        followBody(b);
      }
      continue;
    }
    if (!body.isActive()) continue;
    limitAngular(b);
    btTransform pose = objectPose(b);
    if (!finiteTransform(pose)) {
      warn("the body of '" + b.owner->gameObject().path() +
           "' went non-finite; reset to its transform");
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      teleport(b);
      continue;
    }
    b.owner->transform().setPoseSilently(vec(pose.getOrigin()), quat(pose.getRotation()));
    followBody(b);
  }
  collectContacts();
  dispatchEvents();
}

}  // namespace motorua::detail
