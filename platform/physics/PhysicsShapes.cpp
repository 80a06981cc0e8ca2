// Colliders as Bullet shapes, built at their world scale. A solid collider under a rigid body is
// a child of that body's compound shape, so a body has one centre of mass and one inertia
// however many colliders it has; triggers, characters, meshes and colliders without a body get
// collision objects of their own, and a trigger on a body follows it kinematically. Bad
// dimensions or poses never reach Bullet: such a collider is left out with a warning.

#include "platform/physics/detail/PhysicsImpl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace motorua::detail {

// Starts by dropping the old shape, so a refused dimension leaves c.shape null, which attach()
// takes as nothing to add. Call detach() first: it needs the old shape's pointer to find the child
// in the body's compound.
void PhysicsImpl::buildShape(ColliderData& c) {
  // The mesh shape points into meshArray, so the shape goes first.
  c.shape.reset();
  c.meshArray.reset();
  Collider& col = *c.owner;
  Vec3 s = col.transform().lossyScale();
  s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  // Kept with its signs, unlike s, which holds magnitudes for sizes and radii.
  c.builtScale = col.transform().lossyScale();
  float maxS = std::max(s.x, std::max(s.y, s.z));
  auto bad = [&](const char* what) {
    warn("collider on '" + col.gameObject().path() + "' has " + what + "; it is left out");
  };
  switch (col.kind()) {
    case Collider::Kind::Box: {
      Vec3 he = scale(static_cast<BoxCollider&>(col).size(), s) * 0.5f;
      // The order of arguments matters: std::max returns its first one when a comparison with NaN
      // fails, so a NaN gets through to the check below instead of turning into 1e-4.
      he = {std::max(std::fabs(he.x), 1e-4f), std::max(std::fabs(he.y), 1e-4f),
            std::max(std::fabs(he.z), 1e-4f)};
      if (!he.isFinite()) return bad("a non-finite size");
      auto box = std::make_unique<btBoxShape>(bt(he));
      float minHe = std::min(he.x, std::min(he.y, he.z));
      // A fifth of the thinnest half extent, at most 0.04: a half extent of 0.1 gives 0.02, and
      // 0.2 or more gives 0.04. Bullet takes the margin out of the box's core, so a fixed 0.04
      // would leave a thin box without one.
      box->setMargin(std::min(0.04f, 0.2f * minHe));
      c.halfExtents = bt(he);
      c.volume = 8 * he.x * he.y * he.z;
      c.shape = std::move(box);
      break;
    }
    case Collider::Kind::Sphere: {
      // The largest scale counts, as a sphere cannot stretch: radius 0.5 at scale (1, 2, 3)
      // becomes 1.5.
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
        // The radius grows with the larger scale across the axis, the height with the scale along
        // it: at scale (2, 1, 3) an upright capsule's radius triples and its height stays.
        float across = axis == 0   ? std::max(s.y, s.z)
                       : axis == 1 ? std::max(s.x, s.z)
                                   : std::max(s.x, s.y);
        radius = std::fabs(cap.radius()) * across;
        height = std::fabs(cap.height()) * s[axis];
      } else {
        // A character's dimensions are taken as they are, without the transform's scale.
        auto& cc = static_cast<CharacterController&>(col);
        radius = std::fabs(cc.radius());
        height = std::fabs(cc.height());
      }
      radius = std::max(radius, 1e-4f);
      if (!std::isfinite(radius) || !std::isfinite(height)) return bad("non-finite dimensions");
      // The height is from tip to tip, but Bullet wants the cylinder's part alone: height 2 with
      // radius 0.5 leaves 1, so halfLength is 0.5. A height under the diameter gives 0, in effect
      // a sphere.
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
      // Bullet reads vertices through these indices unchecked, so one bad index refuses the whole
      // mesh.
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
      // Bullet keeps these pointers and copies nothing, so meshVertices and meshIndices must stay
      // unchanged for as long as the shape lives.
      c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          int(t.size() / 3), c.meshIndices.data(), int(3 * sizeof(int)), int(v.size()),
          c.meshVertices.data(), int(3 * sizeof(btScalar)));
      c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true);
      c.volume = 0;
      break;
    }
  }
  // colliderOf() and the ray test get from a compound's child back to its collider through this
  // pointer, so c must keep its address while the shape is in use.
  if (c.shape) c.shape->setUserPointer(&c);
}

// The nearest live body wins, starting at the collider's own object. One that is destroyed or has
// no data_ is passed over and the search goes on upwards.
BodyData* PhysicsImpl::resolveBody(const ColliderData& c) const {
  if (c.owner->kind() == Collider::Kind::Character || c.owner->kind() == Collider::Kind::Mesh)
    return nullptr;
  // Asked on every transform write below a collider: the component's listener kind names a
  // rigid body without a dynamic_cast of every component up the chain.
  for (const GameObject* g = &c.owner->gameObject(); g; g = g->parent()) {
    for (const ListeningComponent& l : g->listeningComponents()) {
      if (l.kind != kListenerBody || l.component->isDestroyed()) continue;
      if (auto* rb = static_cast<Rigidbody*>(l.component); rb->data_) return rb->data_;
    }
  }
  return nullptr;
}

// Carries no scale: buildShape() has already put it into the shape.
btTransform PhysicsImpl::colliderPose(const ColliderData& c) const {
  const Transform& t = c.owner->transform();
  Vec3 center = c.owner->center();
  return btTransform(bt(t.rotation()), bt(t.transformPoint(center)));
}

// Prefers the pose physics holds, from the collider's own object or its place in the compound, and
// falls back to the scene's pose while it has neither.
btTransform PhysicsImpl::colliderWorld(const ColliderData& c) const {
  if (c.object) return c.object->getWorldTransform();
  if (c.body && c.childIndex >= 0 && c.childIndex < c.body->compound->getNumChildShapes())
    return c.body->body->getWorldTransform() * c.body->compound->getChildTransform(c.childIndex);
  return colliderPose(c);
}

// Expects a detached collider, since a second call would list it twice on its body. Without a
// shape or a finite pose it returns with inWorld untouched.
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
    // Bullet skips a pair when both sides are inactive. Triggers and characters stay awake so that
    // they still meet sleeping bodies; other static colliders leave that to the body.
    if (c.trigger || character)
      o->forceActivationState(DISABLE_DEACTIVATION);
    else
      o->forceActivationState(ISLAND_SLEEPING);
    dyn.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.object = std::move(o);
    if (follows) {
      c.body = body;
      body->triggers.push_back(&c);
      // The trigger's pose in the body's frame: unrotated, with the body at x = 5 and the trigger
      // at x = 7, it is an offset of 2.
      c.localInBody = objectPose(*body).inverse() * pose;
    }
  } else {
    // Only listed here, not yet added to the compound: childIndex is not set, and until it is,
    // colliderWorld() answers from the scene.
    c.body = body;
    body->solids.push_back(&c);
    markShape(*body);
  }
  c.inWorld = true;
}

// Undoes whichever way attach() took, and does no harm to a collider that was never attached.
void PhysicsImpl::detach(ColliderData& c) {
  if (c.object) {
    // The world holds a bare pointer, so the object must leave it before being freed.
    dyn.removeCollisionObject(c.object.get());
    c.object.reset();
  }
  if (c.body) {
    BodyData& b = *c.body;
    if (std::find(b.solids.begin(), b.solids.end(), &c) != b.solids.end()) {
      std::erase(b.solids, &c);
      // Bullet fills the gap with the last child: taking out child 0 of 3 moves child 2 to place
      // 0, so indices held by the body's other colliders may no longer fit.
      if (c.shape) b.compound->removeChildShape(c.shape.get());
      markShape(b);
    }
    std::erase(b.triggers, &c);
  }
  c.body = nullptr;
  c.inWorld = false;
  c.childIndex = -1;
}

// childIndex matters only for a body's compound, where -1 or an index past the end gives null; a
// collider with its own object is found whatever the index.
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

}  // namespace motorua::detail
