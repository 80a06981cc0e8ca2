#pragma once
// Position, rotation and scale of a scene object, with parent links and sibling order.
// World values are derived from the parent chain; scale never shears. They are kept once
// derived: a write marks the written transform and everything below it stale (stopping where
// the marks already are), and the next read derives them again from the parent down. A write to
// a hierarchy's root marks no one: it moves the root's write count on, and every transform
// below compares the count it was derived at with its root's, so a moving bike with its rider
// costs one increment instead of a walk over every part and bone.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace motorua {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat r);
  void setLocalScale(Vec3 s);
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setPosition(Vec3 p);
  void setRotation(Quat r);
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  void setPositionAndRotation(Vec3 p, Quat r);
  /// The same write heard as the next point of a continuous motion rather than a jump:
  /// kinematic bodies at and below it glide there during the next physics step, with the speed
  /// that takes, so what they meet is pushed as by a moving body. Dynamic ones are teleported
  /// as by any other write.
  void moveTo(Vec3 p, Quat r);
  /// For the physics layer writing simulated poses back: no teleport notification.
  void setPoseSilently(Vec3 worldPos, Quat worldRot);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  /// Directions ignore scale.
  Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }
  /// Vectors are scaled but not translated.
  Vec3 transformVector(Vec3 v) const;

  Transform* parent() const { return parent_; }
  Transform& root();
  /// Reparents; keepWorld keeps the world pose, else the local values stay.
  void setParent(Transform* newParent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Checked: an index out of range throws MissingReference.
  Transform& child(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  /// Descendant by "a/b/c" path of names, or nullptr.
  Transform* find(std::string_view path) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  bool isChildOf(const Transform& ancestor) const;

 private:
  friend class GameObject;
  friend class World;
  void written();
  /// Marks this transform's world values and those of its subtree stale.
  void invalidate();
  bool isStale() const { return stale_ || derivedAt_ != root_->rootWrites_; }
  /// Derives the world values from the parent's when they are stale.
  void refresh() const;
  /// Points this transform and its subtree at `root` and marks them all stale: run after every
  /// change of parent, so that no write count of the old root is compared with the new one's.
  void rehome(Transform* root);

  GameObject& owner_;
  Transform* parent_ = nullptr;
  Transform* root_ = this;  // top of this transform's hierarchy
  std::vector<Transform*> children_;
  mutable bool stale_ = true;
  // The root's write count when the world values were derived; below, the writes to this
  // transform while it is a root.
  mutable std::uint64_t derivedAt_ = 0;
  std::uint64_t rootWrites_ = 0;
  Vec3 localPos_;
  Quat localRot_;
  Vec3 localScale_ = Vec3::one();
  // World values, derived on demand. A stale transform's whole subtree is stale too.
  mutable Vec3 worldPos_;
  mutable Quat worldRot_;
  mutable Vec3 worldScale_ = Vec3::one();
};

}  // namespace motorua
