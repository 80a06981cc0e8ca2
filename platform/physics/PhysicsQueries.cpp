// Rays, capsule sweeps for the character controller, and the material table.

#include <nlohmann/json.hpp>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua::detail {

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const PhysicsImpl& p, const btVector3& from, const btVector3& to, int m)
      : ClosestRayResultCallback(from, to), impl(p), mask(m) {
    m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  /// Trigger zones, masked layers and the colliders the ray starts inside are never hit.
  bool ignored(const ColliderData* c) const {
    if (!c || c->trigger) return true;
    int layer = c->owner->gameObject().layer();
    if (!((unsigned(mask) >> (layer & 31)) & 1u)) return true;
    return impl.contains(*c, m_rayFromWorld);
  }
  // An object whose colliders would all be ignored is left out before the narrow phase: the
  // bike's own wheels, which its rays start inside, cost nothing then.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kTagCollider)
      return !ignored(static_cast<const ColliderData*>(o->getUserPointer()));
    if (o->getUserIndex() != kTagBody) return true;
    const btCompoundShape& shape = *static_cast<const BodyData*>(o->getUserPointer())->compound;
    for (int i = 0; i < shape.getNumChildShapes(); ++i)
      if (!ignored(static_cast<const ColliderData*>(shape.getChildShape(i)->getUserPointer())))
        return true;
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderData* c = impl.colliderOf(r.m_collisionObject, child);
    if (ignored(c)) return m_closestHitFraction;
    hit = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const PhysicsImpl& impl;
  int mask;
  ColliderData* hit = nullptr;
};

// The character's sweeps, run by hand rather than through the world's convex sweep: Bullet's
// sweep solves every touching pair with EPA, tens of microseconds for a capsule standing on
// the ground; conservative advancement on GJK alone stops at first touch without it.
struct Sweeper : btBroadphaseAabbCallback {
  Sweeper(PhysicsImpl& p, const ColliderData& s, const btConvexShape& c, const btTransform& f,
          const btTransform& t)
      : impl(p), self(s), cast(c), from(f), to(t), dir(t.getOrigin() - f.getOrigin()) {}

  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self.object.get()) return true;
    shape(o, o->getCollisionShape(), o->getWorldTransform(), -1);
    return true;
  }

  void shape(const btCollisionObject* o, const btCollisionShape* sh, const btTransform& at,
             int child) {
    if (sh->isCompound()) {
      auto* compound = static_cast<const btCompoundShape*>(sh);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        shape(o, compound->getChildShape(i), at * compound->getChildTransform(i), i);
    } else if (sh->isConvex()) {
      if (!allowed(o, child)) return;
      test(*static_cast<const btConvexShape*>(sh), at);
    } else if (sh->isConcave()) {
      if (!allowed(o, child)) return;
      triangles(static_cast<const btConcaveShape*>(sh), at);
    }
  }

  bool allowed(const btCollisionObject* o, int child) {
    ColliderData* c = impl.colliderOf(o, child);
    return !(c && (c->trigger || !impl.pairAllowed(self, *c)));
  }

  void test(const btConvexShape& other, const btTransform& at) {
    btVoronoiSimplexSolver simplex;
    btGjkConvexCast caster(&cast, &other, &simplex);
    btConvexCast::CastResult r;
    r.m_fraction = best + btScalar(1e-6);
    if (!caster.calcTimeOfImpact(from, to, at, at, r) || r.m_fraction >= best) return;
    btVector3 n = r.m_normal;
    if (n.length2() < 1e-12) return;
    n.normalize();
    if (n.dot(dir) > 0) n = -n;                                // facing the mover
    if (n.dot(dir) >= -btScalar(1e-6) * dir.length()) return;  // grazing: no hit
    best = r.m_fraction;
    normal = n;
    point = r.m_hitPoint;
    hit = true;
  }

  void triangles(const btConcaveShape* mesh, const btTransform& at) {
    struct Each : btTriangleCallback {
      Sweeper& s;
      const btTransform& at;
      Each(Sweeper& sw, const btTransform& t) : s(sw), at(t) {}
      void processTriangle(btVector3* v, int, int) override {
        btTriangleShape tri(v[0], v[1], v[2]);
        tri.setMargin(0);
        s.test(tri, at);
      }
    } each(*this, at);
    btVector3 a0, a1, b0, b1;
    btTransform inv = at.inverse();
    cast.getAabb(inv * from, a0, a1);
    cast.getAabb(inv * to, b0, b1);
    a0.setMin(b0);
    a1.setMax(b1);
    mesh->processAllTriangles(&each, a0, a1);
  }

  PhysicsImpl& impl;
  const ColliderData& self;
  const btConvexShape& cast;
  btTransform from, to;
  btVector3 dir;
  btScalar best = 1;
  bool hit = false;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
};

}  // namespace

std::optional<RaycastHit> PhysicsImpl::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                               int mask) {
  if (!origin.isFinite() || !direction.isFinite() || std::isnan(maxDistance)) {
    warn("refused a ray with a non-finite origin, direction or length");
    return std::nullopt;
  }
  Vec3 dir = direction.normalized();
  if (dir.sqrLength() == 0 || !(maxDistance > 0)) return std::nullopt;
  sync(false);
  float length = maxDistance;
  if (!std::isfinite(length)) {
    // Unlimited: as far as the farthest corner of everything in the world.
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    float far = 0;
    for (int i = 0; i < 8; ++i) {
      btVector3 corner(i & 1 ? mx.x() : mn.x(), i & 2 ? mx.y() : mn.y(), i & 4 ? mx.z() : mn.z());
      far = std::max(far, float((corner - bt(origin)).length()));
    }
    if (!std::isfinite(far) || far > 1e7f) far = 1e7f;
    length = far + 1;
  }
  btVector3 from = bt(origin), to = bt(origin + dir * length);
  RayCallback cb(*this, from, to, mask);
  dyn.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = cb.hit->owner;
  if (cb.hit->body && !cb.hit->object) hit.rigidbody = cb.hit->body->owner;
  hit.distance = float(cb.m_closestHitFraction) * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = vec(cb.m_hitNormalWorld).normalized();
  return hit;
}

bool PhysicsImpl::sweep(const ColliderData& self, Vec3 from, Vec3 to, SweepHit& hit) {
  auto* shape = dynamic_cast<btConvexShape*>(self.shape.get());
  if (!shape || (to - from).sqrLength() < 1e-14f) return false;
  btTransform a(btQuaternion::getIdentity(), bt(from));
  btTransform b(btQuaternion::getIdentity(), bt(to));
  Sweeper sweeper(*this, self, *shape, a, b);
  btVector3 a0, a1, b0, b1;
  shape->getAabb(a, a0, a1);
  shape->getAabb(b, b0, b1);
  a0.setMin(b0);
  a1.setMax(b1);
  dyn.getBroadphase()->aabbTest(a0, a1, sweeper);
  if (!sweeper.hit) return false;
  hit.fraction = float(sweeper.best);
  hit.normal = vec(sweeper.normal);
  hit.point = vec(sweeper.point);
  return true;
}

std::shared_ptr<PhysicMaterial> PhysicsImpl::material(std::string_view id) {
  if (!materialsLoaded) {
    materialsLoaded = true;
    std::string path = world.options().contentRoot + "/physics/materials.json";
    std::ifstream in(path);
    if (in) {
      nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
      if (!j.is_object()) {
        world.log().warning(path + ": not a JSON object; materials keep their defaults");
      } else {
        for (auto& item : j.items()) {
          // Named, not bound: clang before 16 cannot capture a structured binding in a lambda.
          const std::string& name = item.key();
          const nlohmann::json& v = item.value();
          auto m = std::make_shared<PhysicMaterial>();
          m->name = name;
          if (!v.is_object()) {
            world.log().warning(path + ": material '" + name + "' is not an object");
            continue;
          }
          auto num = [&](const char* field, float& out) {
            if (!v.contains(field)) return;
            // Read wide: a number past the float range must not be converted to one.
            double d = v[field].is_number() ? v[field].get<double>() : NAN;
            if (std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max()))
              out = float(d);
            else
              world.log().warning(path + ": material '" + name + "' field '" + field +
                                  "': expected a number");
          };
          num("staticFriction", m->staticFriction);
          num("dynamicFriction", m->dynamicFriction);
          num("bounciness", m->bounciness);
          auto mode = [&](const char* field, PhysicMaterialCombine& out) {
            if (!v.contains(field)) return;
            static const char* kNames[] = {"Average", "Minimum", "Multiply", "Maximum"};
            for (int i = 0; i < 4; ++i)
              if (v[field] == kNames[i]) return void(out = PhysicMaterialCombine(i));
            world.log().warning(path + ": material '" + name + "' field '" + field +
                                "': expected Average, Minimum, Multiply or Maximum");
          };
          mode("frictionCombine", m->frictionCombine);
          mode("bounceCombine", m->bounceCombine);
          materials[name] = std::move(m);
        }
      }
    }
  }
  auto it = materials.find(std::string(id));
  if (it != materials.end()) return it->second;
  auto m = std::make_shared<PhysicMaterial>();
  m->name = std::string(id);
  materials[std::string(id)] = m;
  return m;
}

}  // namespace motorua::detail
