// Rays, capsule sweeps for the character controller, and the material table.

#include <nlohmann/json.hpp>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua::detail {

namespace {

// Rays against boxes, spheres and capsules are solved in closed form in the collider's frame:
// Bullet's ray test treats them as convex casts, an iteration that stops short (on a big box by
// centimetres). Triangle meshes keep Bullet's own exact triangle test.
//
// A ray only counts a shape it enters: one that starts inside a collider never reports it, and
// one that only grazes a surface (along a face, through an edge) does not hit it.

/// Distance to where the ray (local origin o, unit direction d) enters the box, or a miss.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& half, btScalar& t,
            btVector3& normal) {
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = -1;
  for (int k = 0; k < 3; ++k) {
    if (d[k] == 0) {
      if (!(std::fabs(o[k]) < half[k])) return false;  // outside the slab, or along its face
      continue;
    }
    btScalar inv = 1 / d[k];
    btScalar a = (-half[k] - o[k]) * inv, b = (half[k] - o[k]) * inv;
    if (a > b) std::swap(a, b);
    if (a > enter) {
      enter = a;
      axis = k;
    }
    leave = std::min(leave, b);
  }
  if (axis < 0 || !(enter < leave) || enter < 0) return false;
  t = enter;
  normal = btVector3(0, 0, 0);
  normal[axis] = d[axis] > 0 ? -1 : 1;
  return true;
}

/// Entry into the sphere of radius r about c; false when the ray starts inside it.
bool raySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r,
               btScalar& t) {
  btVector3 oc = o - c;
  btScalar b = oc.dot(d);
  btScalar outside = oc.length2() - r * r;
  if (outside < 0 || b >= 0) return false;  // inside, or heading away
  // The squared miss distance from the centre, taken without cancelling large terms.
  btVector3 across = oc - b * d;
  btScalar disc = r * r - across.length2();
  if (!(disc > 0)) return false;
  t = outside / (-b + std::sqrt(disc));
  return true;
}

/// Entry into the capsule (segment +-halfLength on `axis`, radius r): the first entry into its
/// side or one of its end spheres, which together make it up.
bool rayCapsule(const btVector3& o, const btVector3& d, int axis, btScalar halfLength, btScalar r,
                btScalar& t, btVector3& normal) {
  btVector3 onAxis(0, 0, 0);
  onAxis[axis] = std::clamp(o[axis], -halfLength, halfLength);
  if ((o - onAxis).length2() < r * r) return false;  // starts inside
  bool hit = false;
  btScalar best = BT_LARGE_FLOAT;
  auto keep = [&](btScalar at, const btVector3& n) {
    if (at < best) {
      best = at;
      normal = n;
      hit = true;
    }
  };
  // The side: a circle in the plane across the axis.
  btVector3 oa = o, da = d;
  oa[axis] = 0;
  da[axis] = 0;
  btScalar a = da.length2();
  if (a > 0) {
    btScalar b = oa.dot(da), outside = oa.length2() - r * r;
    btScalar disc = b * b - a * outside;
    if (outside >= 0 && b < 0 && disc > 0) {
      btScalar at = outside / (-b + std::sqrt(disc));
      btScalar along = o[axis] + at * d[axis];
      if (std::fabs(along) <= halfLength) keep(at, (oa + at * da) / r);
    }
  }
  for (btScalar end : {-halfLength, halfLength}) {
    btVector3 c(0, 0, 0);
    c[axis] = end;
    btScalar at;
    if (raySphere(o, d, c, r, at)) keep(at, (o + at * d - c) / r);
  }
  t = best;
  return hit;
}

/// The ray against every collider a broadphase proxy holds; keeps the closest hit.
struct RayCaster : btBroadphaseRayCallback {
  RayCaster(const btVector3& f, const btVector3& d, btScalar l, int m)
      : from(f), to(f + d * l), dir(d), length(l), mask(m) {
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1 / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = length;
  }

  /// Trigger zones and masked layers are never hit.
  bool ignored(const ColliderData* c) const {
    if (!c || c->trigger) return true;
    int layer = c->owner->gameObject().layer();
    return !((unsigned(mask) >> (layer & 31)) & 1u);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kTagCollider) {
      auto* c = static_cast<ColliderData*>(o->getUserPointer());
      if (ignored(c)) return true;
      if (c->owner->kind() == Collider::Kind::Mesh)
        mesh(*o, *c);
      else
        primitive(*c, o->getWorldTransform());
    } else if (o->getUserIndex() == kTagBody) {
      const btCompoundShape& shape = *static_cast<const BodyData*>(o->getUserPointer())->compound;
      for (int i = 0; i < shape.getNumChildShapes(); ++i) {
        auto* c = static_cast<const ColliderData*>(shape.getChildShape(i)->getUserPointer());
        if (!ignored(c)) primitive(*c, o->getWorldTransform() * shape.getChildTransform(i));
      }
    }
    return true;
  }

  void primitive(const ColliderData& c, const btTransform& pose) {
    btVector3 o = pose.invXform(from);
    btVector3 d = pose.getBasis().transpose() * dir;
    btScalar t = 0;
    btVector3 n;
    bool found = false;
    switch (c.owner->kind()) {
      case Collider::Kind::Box:
        found = rayBox(o, d, c.halfExtents, t, n);
        break;
      case Collider::Kind::Sphere:
        found = raySphere(o, d, btVector3(0, 0, 0), c.radius, t);
        if (found) n = (o + t * d) / c.radius;
        break;
      case Collider::Kind::Capsule:
      case Collider::Kind::Character:
        found = rayCapsule(o, d, c.axis, c.halfLength, c.radius, t, n);
        break;
      case Collider::Kind::Mesh:
        break;
    }
    if (!found || !(t < best)) return;
    best = t;
    normal = pose.getBasis() * n;
    hit = &c;
  }

  void mesh(btCollisionObject& o, const ColliderData& c) {
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
      using ClosestRayResultCallback::ClosestRayResultCallback;
    } cb(from, to);
    cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    btTransform f(btMatrix3x3::getIdentity(), from), t(btMatrix3x3::getIdentity(), to);
    btCollisionWorld::rayTestSingle(f, t, &o, o.getCollisionShape(), o.getWorldTransform(), cb);
    if (!cb.hasHit() || !(cb.m_closestHitFraction * length < best)) return;
    best = cb.m_closestHitFraction * length;
    normal = cb.m_hitNormalWorld;
    hit = &c;
  }

  btVector3 from, to, dir;
  btScalar length;
  int mask;
  btScalar best = BT_LARGE_FLOAT;
  btVector3 normal{0, 1, 0};
  const ColliderData* hit = nullptr;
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

namespace {

/// The ray's unit direction and length, as a query takes them; false for no ray (refused, or
/// of no direction or length).
bool rayOf(PhysicsImpl& p, const RayQuery& q, Vec3& dir, float& length) {
  if (!q.origin.isFinite() || !q.direction.isFinite() || std::isnan(q.maxDistance)) {
    p.warn("refused a ray with a non-finite origin, direction or length");
    return false;
  }
  dir = q.direction.normalized();
  if (dir.sqrLength() == 0 || !(q.maxDistance > 0)) return false;
  p.sync(false);
  length = q.maxDistance;
  if (!std::isfinite(length)) {
    // Unlimited: as far as the farthest corner of everything in the world.
    btVector3 mn, mx;
    p.broadphase.getBroadphaseAabb(mn, mx);
    float far = 0;
    for (int i = 0; i < 8; ++i) {
      btVector3 corner(i & 1 ? mx.x() : mn.x(), i & 2 ? mx.y() : mn.y(), i & 4 ? mx.z() : mn.z());
      far = std::max(far, float((corner - bt(q.origin)).length()));
    }
    if (!std::isfinite(far) || far > 1e7f) far = 1e7f;
    length = far + 1;
  }
  ++p.rays;
  return true;
}

std::optional<RaycastHit> hitOf(const RayCaster& cast, Vec3 origin, Vec3 dir, float length) {
  if (!cast.hit || !(cast.best <= length)) return std::nullopt;
  RaycastHit hit;
  hit.collider = cast.hit->owner;
  if (cast.hit->body && !cast.hit->object) hit.rigidbody = cast.hit->body->owner;
  hit.distance = float(cast.best);
  hit.point = origin + dir * hit.distance;
  hit.normal = vec(cast.normal).normalized();
  return hit;
}

}  // namespace

std::optional<RaycastHit> PhysicsImpl::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                               int mask) {
  Vec3 dir;
  float length = 0;
  if (!rayOf(*this, {origin, direction, maxDistance, mask}, dir, length)) return std::nullopt;
  RayCaster cast(bt(origin), bt(dir), length, mask);
  broadphase.rayTest(cast.from, cast.to, cast);
  return hitOf(cast, origin, dir, length);
}

void PhysicsImpl::raycasts(std::span<const RayQuery> queries,
                           std::span<std::optional<RaycastHit>> hits) {
  // A few at a time, each with its own caster; the tree is walked once for each few.
  constexpr std::size_t kBatch = 8;
  for (std::size_t start = 0; start < queries.size(); start += kBatch) {
    std::size_t n = std::min(kBatch, queries.size() - start);
    std::array<std::optional<RayCaster>, kBatch> casts;
    std::array<Vec3, kBatch> dirs;
    std::array<float, kBatch> lengths{};
    for (std::size_t k = 0; k < n; ++k) {
      const RayQuery& q = queries[start + k];
      if (rayOf(*this, q, dirs[k], lengths[k]))
        casts[k].emplace(bt(q.origin), bt(dirs[k]), lengths[k], q.layerMask);
    }
    // Bullet's own walk of each tree, node by node in the same order, for all the rays at once:
    // a node is opened while any ray meets it, and a leaf goes to each ray that meets it. A ray
    // that meets a leaf meets every node above it, so each ray sees the leaves its own walk
    // would, in the same order, and ends with the same hit.
    for (const btDbvt& tree : broadphase.m_sets) {
      if (!tree.m_root) continue;
      rayStack.clear();
      rayStack.push_back(tree.m_root);
      while (!rayStack.empty()) {
        const btDbvtNode* node = rayStack.back();
        rayStack.pop_back();
        const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
        unsigned meets = 0;
        for (std::size_t k = 0; k < n; ++k) {
          if (!casts[k]) continue;
          const RayCaster& c = *casts[k];
          btScalar tmin = 1;
          if (btRayAabb2(c.from, c.m_rayDirectionInverse, c.m_signs, bounds, tmin, 0,
                         c.m_lambda_max))
            meets |= 1u << k;
        }
        if (!meets) continue;
        if (node->isinternal()) {
          rayStack.push_back(node->childs[0]);
          rayStack.push_back(node->childs[1]);
          continue;
        }
        for (std::size_t k = 0; k < n; ++k)
          if (meets & (1u << k)) casts[k]->process(static_cast<btBroadphaseProxy*>(node->data));
      }
    }
    for (std::size_t k = 0; k < n; ++k)
      hits[start + k] = casts[k] ? hitOf(*casts[k], queries[start + k].origin, dirs[k], lengths[k])
                                 : std::nullopt;
  }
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
