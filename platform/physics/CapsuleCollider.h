#pragma once
#include "platform/physics/Collider.h"

namespace motorua {

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  float radius() const { return radius_; }
  void setRadius(float r);
  /// Total length, caps included.
  float height() const { return height_; }
  void setHeight(float h);
  /// Axis of the capsule in local space: 0 x, 1 y, 2 z.
  int direction() const { return direction_; }
  void setDirection(int axis);
  void reflect(Reflector& r) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace motorua
