// Rays, capsule sweeps for the character controller, and the material table.

#include <nlohmann/json.hpp>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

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
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderData* c = impl.colliderOf(r.m_collisionObject, child);
    if (!c || c->trigger) return m_closestHitFraction;
    int layer = c->owner->gameObject().layer();
    if (!((unsigned(mask) >> (layer & 31)) & 1u)) return m_closestHitFraction;
    if (impl.contains(*c, m_rayFromWorld)) return m_closestHitFraction;
    hit = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const PhysicsImpl& impl;
  int mask;
  ColliderData* hit = nullptr;
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const PhysicsImpl& p, const ColliderData& s, const btVector3& from,
                const btVector3& to)
      : ClosestConvexResultCallback(from, to), impl(p), self(s), dir(to - from) {}
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    if (r.m_hitCollisionObject == self.object.get()) return 1;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderData* c = impl.colliderOf(r.m_hitCollisionObject, child);
    if (c && c->trigger) return 1;
    if (c && !impl.pairAllowed(self, *c)) return 1;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) >= 0) return 1;  // moving away from what it touches
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const PhysicsImpl& impl;
  const ColliderData& self;
  btVector3 dir;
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
  sync();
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
  SweepCallback cb(*this, self, a.getOrigin(), b.getOrigin());
  dyn.convexSweepTest(shape, a, b, cb, 0);
  if (!cb.hasHit()) return false;
  hit.fraction = float(cb.m_closestHitFraction);
  hit.normal = vec(cb.m_hitNormalWorld).normalized();
  hit.point = vec(cb.m_hitPointWorld);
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
