/*
 * Stores each transform's local pose and derives its world pose from the parent chain on demand. A
 * setter changes local values, then calls invalidate() and, unless silent, written(), which tells
 * the World only if something at or below the object listens. Readers go through refresh(), which
 * brings the ancestors up to date first. Changing the parent also moves listener counts, the root
 * pointer, the active state and the World's root list along, so these agree when setParent() ends.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace motorua {

std::weak_ptr<const Object> lifeOf(const Transform* t) {
  // A weak handle, so holding it does not keep the object alive.
  return t->gameObject().weak_from_this();
}

void Transform::written() {
  // Systems hear a write only where a component listens at or below the object: the bones of
  // a rider, written many times a frame, cost no call into them.
  if (owner_.listenersBelow_ > 0) owner_.world().transformWritten(owner_);
}

void Transform::invalidate() {
  if (!parent_) {
    ++rootWrites_;
    return;
  }
  // Stopping here is sound because refresh() derives parents before children: below a stale
  // transform none can be fresh.
  if (isStale()) return;  // and so is everything below
  stale_ = true;
  for (Transform* c : children_) c->invalidate();
}

void Transform::rehome(Transform* root) {
  root_ = root;
  stale_ = true;
  for (Transform* c : children_) c->rehome(root);
}

void Transform::refresh() const {
  if (!isStale()) return;
  if (parent_) {
    // The parent must be current first; the recursion ends at the nearest ancestor that is not
    // stale.
    parent_->refresh();
    // With an unrotated parent at x = 10 and scale 2, a local x of 1 gives 10 + 2 * 1 = 12.
    worldPos_ = parent_->worldPos_ + parent_->worldRot_ * scale(parent_->worldScale_, localPos_);
    worldRot_ = parent_->worldRot_ * localRot_;
    worldScale_ = scale(parent_->worldScale_, localScale_);
  } else {
    worldPos_ = localPos_;
    worldRot_ = localRot_;
    worldScale_ = localScale_;
  }
  stale_ = false;
  // Later writes to the root move its count past this value, which makes the transform stale
  // without a visit.
  derivedAt_ = root_->rootWrites_;
}

void Transform::setLocalPosition(Vec3 p) {
  localPos_ = p;
  invalidate();
  written();
}
void Transform::setLocalRotation(Quat r) {
  localRot_ = r.normalized();
  invalidate();
  written();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  invalidate();
  written();
}

Vec3 Transform::position() const {
  refresh();
  return worldPos_;
}

Quat Transform::rotation() const {
  refresh();
  return worldRot_;
}

Vec3 Transform::lossyScale() const {
  refresh();
  return worldScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return position() + transformVector(local);
}

Vec3 Transform::transformVector(Vec3 v) const {
  return rotation() * scale(lossyScale(), v);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 d = rotation().inverse() * (world - position());
  Vec3 s = lossyScale();
  // An axis scaled to zero cannot be inverted, so it yields 0 instead of an infinity or NaN.
  auto safe = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Transform::setPosition(Vec3 p) {
  localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  invalidate();
  written();
}

void Transform::setRotation(Quat r) {
  // Solves parent * local = r for local; normalizing keeps rounding from building up over repeated
  // writes.
  localRot_ = (parent_ ? parent_->rotation().inverse() * r : r).normalized();
  invalidate();
  written();
}

void Transform::setPositionAndRotation(Vec3 p, Quat r) {
  setPoseSilently(p, r);
  written();
}

void Transform::moveTo(Vec3 p, Quat r) {
  setPoseSilently(p, r);
  if (owner_.listenersBelow_ > 0) owner_.world().transformMoved(owner_);
}

void Transform::setPoseSilently(Vec3 p, Quat r) {
  localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  localRot_ = (parent_ ? parent_->rotation().inverse() * r : r).normalized();
  invalidate();
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform& Transform::child(int index) const {
  return *at(children_, index);
}

Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  // Walks one name per turn, skipping empty and "." parts, so "a//./b" equals "a/b" and an empty
  // path gives this transform. The first child with a matching name is taken, with no return to
  // later ones of the same name.
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    const Transform* next = nullptr;
    for (auto* c : cur->children_)
      if (c->owner_.name() == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
  if (!parent_) {
    const auto& roots = owner_.world().roots();
    auto it = std::find(roots.begin(), roots.end(), &owner_);
    // A root's index is its place in the World's root list, or 0 when it is not listed there.
    return it == roots.end() ? 0 : int(it - roots.begin());
  }
  auto it = std::find(list.begin(), list.end(), this);
  return int(it - list.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  std::erase(list, this);
  // The range is taken after removal: among three siblings, an index of 99 becomes 2, the last
  // place.
  index = std::clamp(index, 0, int(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // Refuse cycles: an object cannot become its own descendant.
  if (newParent && newParent->isChildOf(*this)) return;
  // Read before any link changes, since afterwards these would be derived from the new parent.
  Vec3 p = position();
  Quat r = rotation();
  Vec3 s = lossyScale();
  bool wasDriven = owner_.remotelyDriven();
  int listeners = owner_.listenersBelow_;
  if (parent_) {
    // The ancestors' counts include this subtree's listeners, so the old chain gives them up and
    // the new one takes them on.
    parent_->owner_.countListeners(-listeners);
    std::erase(parent_->children_, this);
  }
  bool wasRoot = parent_ == nullptr;
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->owner_.countListeners(listeners);
  }
  rehome(parent_ ? parent_->root_ : this);
  if (keepWorld) {
    localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    localRot_ = (parent_ ? parent_->rotation().inverse() * r : r).normalized();
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    auto safe = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    localScale_ = {safe(s.x, ps.x), safe(s.y, ps.y), safe(s.z, ps.z)};
  }
  invalidate();
  // The root list changes only when the transform becomes a root or stops being one, not on a move
  // between parents.
  if (wasRoot != (parent_ == nullptr)) owner_.world().rootsChanged(owner_, parent_ == nullptr);
  owner_.refreshActive(parent_ ? parent_->owner_.activeInHierarchy() : true);
  if (owner_.remotelyDriven() != wasDriven) owner_.world().remoteDrivingChanged(owner_);
  written();
}

}  // namespace motorua
