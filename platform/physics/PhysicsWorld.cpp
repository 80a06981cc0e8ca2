/*
 * Forwards the public physics calls to one PhysicsImpl, which holds the bodies, colliders and
 * ignore tables, and keeps only argument checks and ignore bookkeeping here. The layer pairs are
 * read once at construction, after the PhysicsImpl exists because they are written into it. From
 * then on the World drives it: the PhysicsSimulate stage runs one step, and transform writes go
 * straight to the bodies they affect. Material mixing and type registration stand apart as free
 * functions.
 */
#include "platform/physics/PhysicsWorld.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua {

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<detail::PhysicsImpl>(world)) {
  loadLayerCollisions(world);
}

// Which layers pass through each other is project data, like the materials:
// content/physics/layers.json, {"ignore": [[2, 8]]}. A missing file leaves every pair colliding.
void PhysicsWorld::loadLayerCollisions(World& world) {
  std::string path = world.options().contentRoot + "/physics/layers.json";
  std::ifstream in(path);
  if (!in) return;
  // With exceptions turned off, malformed JSON parses to a discarded value, which is no object and
  // so ends in the warning below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  const nlohmann::json* pairs = j.is_object() && j.contains("ignore") ? &j["ignore"] : nullptr;
  if (!pairs || !pairs->is_array())
    return world.log().warning(path + ": expected {\"ignore\": [[layer, layer], ...]}");
  for (const auto& p : *pairs) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer()) {
      world.log().warning(path + ": an ignored pair is two layer numbers, not " + p.dump());
      continue;
    }
    // A pair outside 0 to 31 is refused there with a warning, and the remaining pairs still load.
    ignoreLayerCollision(p[0].get<int>(), p[1].get<int>());
  }
}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
  return impl_->gravity;
}

void PhysicsWorld::setGravity(Vec3 g) {
  if (!g.isFinite()) return impl_->warn("refused a non-finite gravity");
  impl_->gravity = g;
  // The step skips sleeping bodies before it integrates forces, so without waking them a resting
  // body would not feel the new gravity.
  for (auto& b : impl_->bodies) b->body->activate(true);
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                int layerMask) {
  return impl_->raycast(origin, direction, maxDistance, layerMask);
}

void PhysicsWorld::raycasts(std::span<const RayQuery> rays,
                            std::span<std::optional<RaycastHit>> hits) {
  // The span is cut to one slot per ray; fewer slots than rays breaks the precondition of first().
  impl_->raycasts(rays, hits.first(rays.size()));
}

void PhysicsWorld::ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
  std::uint64_t key = detail::PhysicsImpl::pairKey(a.physicsId(), b.physicsId());
  // True only if the set really changed, so repeating a call does not shift the per-collider
  // counts below.
  bool changed = ignore ? impl_->ignoredPairs.insert(key).second : impl_->ignoredPairs.erase(key);
  if (changed)
    for (const Collider* c : {&a, &b}) {
      auto& n = c->ignoredPairs_;
      n = ignore ? n + 1 : n - 1;
      // A collider paired with itself is one entry and counts once.
      if (&a == &b) break;
    }
  // Drop cached contacts so the change applies from the next step.
  for (const Collider* c : {&a, &b}) {
    if (!c->data_) continue;
    if (c->data_->object) impl_->refreshPairs(c->data_->object.get());
    if (c->data_->body) impl_->refreshPairs(c->data_->body->body.get());
  }
}

bool PhysicsWorld::isCollisionIgnored(const Collider& a, const Collider& b) const {
  return impl_->ignoredPairs.count(detail::PhysicsImpl::pairKey(a.physicsId(), b.physicsId())) > 0;
}

// Both directions are written to keep the table symmetric: for 2 and 8, row 2 gets bit 8 and row 8
// gets bit 2.
void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return impl_->warn("layer numbers go from 0 to 31");
  auto set = [&](int x, int y) {
    if (ignore)
      impl_->layerIgnore[size_t(x)] |= 1u << y;
    else
      impl_->layerIgnore[size_t(x)] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !impl_->layersCollide(a, b);
}

std::shared_ptr<PhysicMaterial> PhysicsWorld::material(std::string_view id) {
  return impl_->material(id);
}

int PhysicsWorld::bodyCount() const {
  return int(impl_->bodies.size());
}
int PhysicsWorld::colliderCount() const {
  // Holes are slots still in the list until the next sync closes them.
  return int(impl_->colliders.size() - impl_->colliderHoles);
}

std::uint64_t PhysicsWorld::rayCount() const {
  return impl_->rays;
}

void PhysicsWorld::onStage(Stage s) {
  if (s == Stage::PhysicsSimulate) impl_->step();
}

void PhysicsWorld::onTransformWritten(GameObject& go) {
  // False makes a kinematic body teleport, unless it is already gliding this frame; true, below,
  // makes it glide to the new pose. Dynamic bodies teleport either way.
  impl_->transformWritten(go, false);
}

void PhysicsWorld::onTransformMoved(GameObject& go) {
  impl_->transformWritten(go, true);
}

void PhysicsWorld::onRemoteDrivingChanged(GameObject& go) {
  impl_->remoteDrivingChanged(go);
}

// The mode with the higher enum value wins, so the order of a and b does not matter. For 0.4 and
// 0.8, Average gives 0.6 and Multiply 0.32.
float combineMaterialValues(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Average:
      return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

void registerPhysicsTypes(TypeRegistry& types) {
  types.add<Rigidbody>("Rigidbody");
  types.add<BoxCollider>("BoxCollider");
  types.add<SphereCollider>("SphereCollider");
  types.add<CapsuleCollider>("CapsuleCollider");
  types.add<MeshCollider>("MeshCollider");
  types.add<ConfigurableJoint>("ConfigurableJoint");
  types.add<CharacterController>("CharacterController");
}

}  // namespace motorua
