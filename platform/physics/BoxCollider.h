#pragma once
#include "platform/physics/Collider.h"

namespace motorua {

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  /// Full edge lengths in the object's local space.
  Vec3 size() const { return size_; }
  void setSize(Vec3 s);
  void reflect(Reflector& r) override;

 private:
  Vec3 size_ = Vec3::one();
};

}  // namespace motorua
