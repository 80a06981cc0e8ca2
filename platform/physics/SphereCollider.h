/*
 * Adds a radius, 0.5 by default, to a collider constructed with the sphere kind.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace motorua {

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius() const { return radius_; }
  void setRadius(float r);
  void reflect(Reflector& r) override;

 private:
  float radius_ = 0.5f;
};

}  // namespace motorua
