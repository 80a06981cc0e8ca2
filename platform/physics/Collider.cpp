// Collider base and the shape colliders.

#include "platform/physics/Collider.h"

#include <atomic>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua {

namespace {
// Ids only need to differ between colliders; one counter for the process keeps them apart
// across Worlds too.
std::atomic<std::uint32_t> gNextColliderId{1};
}  // namespace

// Connects collider components to the physics world and records changes to them for it to pick up
// later. Enabling registers a collider with the world's PhysicsImpl, and data_ is null while it is
// out of the world. Setters store the new value first and then, if data_ is set, raise dirty flags
// instead of rebuilding at once; sync() is run where an up-to-date answer is needed.
Collider::Collider(Kind k) : kind_(k), id_(gNextColliderId.fetch_add(1)) {
  setTransformListener(detail::kListenerCollider);
}

void Collider::reflect(Reflector& r) {
  r.field("center", center_);
  r.field("isTrigger", isTrigger_);
  r.field("material", material_);
}

void Collider::onEnable() {
  PhysicsWorld::of(world()).impl().addCollider(*this);
}

void Collider::onDisable() {
  if (data_) data_->impl->removeCollider(data_);
}

// Both flags are needed: needsReshape picks out this collider, and structureDirty tells the world
// that there is work. Out of the world, keeping the new dimensions in the fields is enough.
void Collider::shapeChanged() {
  if (!data_) return;
  data_->needsReshape = true;
  data_->impl->structureDirty = true;
}

void Collider::setTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  // The dimensions are the same, so needsReshape stays untouched.
  if (data_) data_->impl->structureDirty = true;
}

void Collider::setCenter(Vec3 c) {
  if (!c.isFinite()) {
    log().warning("physics: refused a non-finite collider centre on '" + gameObject().path() + "'");
    return;
  }
  center_ = c;
  if (!data_) return;
  // A collider with its own object, or without a body, is reshaped itself. Otherwise it is just a
  // part of its body's shape, and marking that body is enough.
  if (data_->object || !data_->body) {
    data_->impl->structureDirty = true;
    data_->needsReshape = true;
  } else {
    data_->impl->markShape(*data_->body);
  }
}

const std::shared_ptr<PhysicMaterial>& Collider::sharedMaterial() {
  if (!materialResolved_) {
    // Set before the lookup, so an id that yields null is not looked up again on each call.
    materialResolved_ = true;
    if (!sharedMaterial_ && !material_.empty())
      sharedMaterial_ = PhysicsWorld::of(world()).material(material_);
  }
  return sharedMaterial_;
}

void Collider::setSharedMaterial(std::shared_ptr<PhysicMaterial> m) {
  sharedMaterial_ = std::move(m);
  // Marks even a null as final; otherwise the next sharedMaterial() would bring back the material
  // named by the id.
  materialResolved_ = true;
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!data_) return nullptr;
  // Pending changes may move this collider to another body, so they are applied before data_->body
  // is read.
  if (data_->impl->structureDirty) data_->impl->sync(false);
  return data_->body ? data_->body->owner : nullptr;
}

void BoxCollider::setSize(Vec3 s) {
  if (!s.isFinite()) {
    log().warning("physics: refused a non-finite box size on '" + gameObject().path() + "'");
    return;
  }
  size_ = s;
  shapeChanged();
}

void BoxCollider::reflect(Reflector& r) {
  Collider::reflect(r);
  r.field("size", size_);
}

void SphereCollider::setRadius(float v) {
  // Keeps the old radius without a warning, unlike the box size and centre.
  if (!std::isfinite(v)) return;
  radius_ = v;
  shapeChanged();
}

void SphereCollider::reflect(Reflector& r) {
  Collider::reflect(r);
  r.field("radius", radius_);
}

void CapsuleCollider::setRadius(float v) {
  if (!std::isfinite(v)) return;
  radius_ = v;
  shapeChanged();
}
void CapsuleCollider::setHeight(float v) {
  if (!std::isfinite(v)) return;
  height_ = v;
  shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
  direction_ = axis;
  shapeChanged();
}

void CapsuleCollider::reflect(Reflector& r) {
  Collider::reflect(r);
  r.field("radius", radius_);
  r.field("height", height_);
  r.field("direction", direction_);
}

// Both arrays are replaced before the single shapeChanged(), so new triangles are never paired
// with old vertices.
void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  shapeChanged();
}

void MeshCollider::reflect(Reflector& r) {
  Collider::reflect(r);
  r.field("vertices", vertices_);
  r.field("triangles", triangles_);
}

}  // namespace motorua
